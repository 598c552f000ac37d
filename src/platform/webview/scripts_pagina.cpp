#include "platform/webview/scripts_pagina.hpp"

#include <nlohmann/json.hpp>

#include "platform/webview/comandos.hpp"

namespace zavel::webview {
namespace {

std::string literal(std::string_view texto) {
  // ASCII only: safe inside any script, whatever the characters of the text.
  return nlohmann::json(std::string(texto)).dump(-1, ' ', true);
}

}  // namespace

std::string script_api_pagina() {
  // Requests and answers cross to the relay as texts in CustomEvents on the document: objects
  // do not cross script worlds, and a text crosses without a copy. A request is
  // "id\ncomando-as-JSON\nargumentos-as-JSON\n", then, for a long text argument taken out of
  // the object, "chave-as-JSON\n" and the text itself; an answer "id\n" and a tag: "t" and the
  // answer text itself (a file's Base64 is used as it comes, never parsed), "j" and the answer as
  // JSON, "e" and the rejection text. An event is "evento-as-JSON\npayload-as-JSON".
  return std::string(R"JS((() => {
  if (window.top !== window || window.__ZAVEL__) return;
  const pendentes = new Map();
  const escutas = new Map();
  let proximoPedido = 1;
  let proximaEscuta = 1;
  const despachar = document.dispatchEvent.bind(document);
  const Evento = CustomEvent;
  const lerJson = JSON.parse;
  const escreverJson = JSON.stringify;
  const chamar = Function.prototype.call.bind(Function.prototype.call);
  const { indexOf, slice, charAt } = String.prototype;
  const { keys, assign } = Object;
  const { isArray } = Array;
  const TEXTO_GRANDE = 65536;
  document.addEventListener('__zavel_resposta', (e) => {
    const d = e.detail;
    if (typeof d !== 'string') return;
    const fim = chamar(indexOf, d, '\n');
    const id = Number(chamar(slice, d, 0, fim));
    const p = pendentes.get(id);
    if (fim < 0 || !p) return;
    pendentes.delete(id);
    const tipo = chamar(charAt, d, fim + 1);
    const resto = chamar(slice, d, fim + 2);
    if (tipo === 'e') {
      p.reject(resto);
    } else if (tipo === 't') {
      p.resolve(resto);
    } else {
      let valor = null;
      try { valor = lerJson(resto); } catch (_) {}
      p.resolve(valor);
    }
  });
  document.addEventListener('__zavel_evento', (e) => {
    const d = e.detail;
    if (typeof d !== 'string') return;
    const fim = chamar(indexOf, d, '\n');
    let evento, payload;
    try {
      evento = lerJson(chamar(slice, d, 0, fim));
      payload = lerJson(chamar(slice, d, fim + 1));
    } catch (_) { return; }
    const daquele = escutas.get(evento);
    if (!daquele) return;
    for (const [id, tratador] of Array.from(daquele)) {
      try { tratador({ event: evento, id, payload }); } catch (erro) { console.error(erro); }
    }
  });
  function invoke(comando, argumentos) {
    return new Promise((resolve, reject) => {
      const id = proximoPedido++;
      let texto;
      try {
        // The longest text argument of a plain object (a file's Base64) goes after the
        // rest unescaped, as the tail of the request, and is never written as JSON.
        let chave = '';
        let grande = '';
        let resto = argumentos === undefined ? {} : argumentos;
        if (resto !== null && typeof resto === 'object' && !isArray(resto) &&
            typeof resto.toJSON !== 'function') {
          resto = assign({}, resto);
          for (const k of keys(resto)) {
            const v = resto[k];
            if (typeof v === 'string' && v.length >= TEXTO_GRANDE && v.length > grande.length) {
              chave = k;
              grande = v;
            }
          }
          if (chave !== '') delete resto[chave];
        }
        const escritos = escreverJson(resto);
        texto = id + '\n' + escreverJson(String(comando)) + '\n' +
            (escritos === undefined ? '{}' : escritos) + '\n' +
            (chave === '' ? '' : escreverJson(chave) + '\n' + grande);
      } catch (erro) { reject(String(erro)); return; }
      pendentes.set(id, { resolve, reject });
      despachar(new Evento('__zavel_pedido', { detail: texto }));
    });
  }
  function unlisten(evento, id) {
    const daquele = escutas.get(evento);
    if (daquele) daquele.delete(id);
  }
  async function listen(evento, tratador) {
    await invoke(')JS") +
         std::string(COMANDO_ESCUTAR) + R"JS(', { evento: String(evento) });
    const id = proximaEscuta++;
    if (!escutas.has(evento)) escutas.set(evento, new Map());
    escutas.get(evento).set(id, tratador);
    return () => unlisten(evento, id);
  }
  Object.defineProperty(window, '__ZAVEL__', {
    value: Object.freeze({ invoke, event: Object.freeze({ listen, unlisten }) }),
    writable: false, configurable: false, enumerable: false,
  });
})();)JS";
}

std::string script_rele() {
  // Runs in the isolated world of the top frame only: iframes have no relay, and the page's
  // own scripts cannot see the native handler. The origin sent is the top document's.
  return std::string(R"JS((() => {
  if (window.top !== window) return;
  const canal = window.webkit.messageHandlers[')JS") +
         CANAL_NATIVO + R"JS('];
  let escutaPermitida = false;
  const origem = JSON.stringify(location.origin);
  const responder = (id, tipo, valor) => document.dispatchEvent(
      new CustomEvent('__zavel_resposta', { detail: id + '\n' + tipo + valor }));
  document.addEventListener('__zavel_pedido', (e) => {
    const d = e.detail;
    if (typeof d !== 'string') return;
    const fimId = d.indexOf('\n');
    const fimComando = d.indexOf('\n', fimId + 1);
    if (fimId < 0 || fimComando < 0) return;
    const id = Number(d.slice(0, fimId));
    let comando;
    try { comando = JSON.parse(d.slice(fimId + 1, fimComando)); } catch (_) { return; }
    // The native side reads "origem\n" and the page's request from its command on: the
    // arguments are handed on as the page wrote them, never parsed and written again here.
    canal.postMessage(origem + '\n' + d.slice(fimId + 1)).then((valor) => {
      if (comando === ')JS" +
         std::string(COMANDO_ESCUTAR) + R"JS(') escutaPermitida = true;
      if (typeof valor === 'string') responder(id, 't', valor);
      else responder(id, 'j', Array.isArray(valor) ? String(valor[0]) : 'null');
    }, (erro) => {
      responder(id, 'e', erro && erro.message !== undefined ? String(erro.message) : String(erro));
    });
  });
  globalThis.__zavelEntregarEvento = (evento, payload) => {
    if (!escutaPermitida) return;
    document.dispatchEvent(new CustomEvent('__zavel_evento',
        { detail: JSON.stringify(evento) + '\n' + payload }));
  };
})();)JS";
}

std::string script_facilidades() {
  // The dialog and opener facilities' page scripts: their operations are called through the
  // command channel, where the permission check decides.
  return std::string(R"JS((() => {
  if (window.top !== window) return;
  const api = window.__ZAVEL__;
  if (!api) return;
  window.alert = function (mensagem) {
    api.invoke(')JS") +
         std::string(COMANDO_MENSAGEM) + R"JS(', { mensagem: String(mensagem) }).catch(() => {});
  };
  window.confirm = function (mensagem) {
    return api.invoke(')JS" +
         std::string(COMANDO_CONFIRMAR) + R"JS(', { mensagem: String(mensagem) });
  };
  document.addEventListener('click', (e) => {
    if (e.button !== 0 || e.altKey || e.metaKey || e.defaultPrevented) return;
    const ligacao = e.target instanceof Element ? e.target.closest('a[href]') : null;
    if (!ligacao) return;
    if (!(ligacao.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    let endereco;
    try { endereco = new URL(ligacao.href, document.baseURI); } catch (_) { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(endereco.protocol)) return;
    e.preventDefault();
    api.invoke(')JS" +
         std::string(COMANDO_ABRIR_ENDERECO) + R"JS(', { url: endereco.href }).catch(() => {});
  });
})();)JS";
}

std::string script_entregar_evento(std::string_view evento, std::string_view payload_json) {
  return "globalThis.__zavelEntregarEvento && globalThis.__zavelEntregarEvento(" + literal(evento) +
         ", " + literal(payload_json) + ");";
}

}  // namespace zavel::webview
