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
  // Requests and answers cross to the relay as JSON texts in CustomEvents on the document:
  // objects do not cross script worlds, texts do.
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
  document.addEventListener('__zavel_resposta', (e) => {
    let r;
    try { r = lerJson(e.detail); } catch (_) { return; }
    const p = pendentes.get(r.id);
    if (!p) return;
    pendentes.delete(r.id);
    if (r.ok) {
      let valor = null;
      try { valor = lerJson(r.valor); } catch (_) {}
      p.resolve(valor);
    } else {
      p.reject(r.valor);
    }
  });
  document.addEventListener('__zavel_evento', (e) => {
    let m;
    try { m = lerJson(e.detail); } catch (_) { return; }
    const daquele = escutas.get(m.evento);
    if (!daquele) return;
    for (const [id, tratador] of Array.from(daquele)) {
      try { tratador({ event: m.evento, id, payload: m.payload }); } catch (erro) { console.error(erro); }
    }
  });
  function invoke(comando, argumentos) {
    return new Promise((resolve, reject) => {
      const id = proximoPedido++;
      let texto;
      try {
        texto = escreverJson({ id, comando: String(comando), argumentos: argumentos === undefined ? {} : argumentos });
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
  const responder = (id, ok, valor) => document.dispatchEvent(
      new CustomEvent('__zavel_resposta', { detail: JSON.stringify({ id, ok, valor }) }));
  document.addEventListener('__zavel_pedido', (e) => {
    let p;
    try { p = JSON.parse(e.detail); } catch (_) { return; }
    if (typeof p !== 'object' || p === null) return;
    const mensagem = JSON.stringify({
      origem: location.origin, comando: String(p.comando), argumentos: p.argumentos });
    canal.postMessage(mensagem).then((valor) => {
      if (p.comando === ')JS" +
         std::string(COMANDO_ESCUTAR) + R"JS(') escutaPermitida = true;
      responder(p.id, true, String(valor));
    }, (erro) => {
      responder(p.id, false, erro && erro.message !== undefined ? String(erro.message) : String(erro));
    });
  });
  globalThis.__zavelEntregarEvento = (evento, payload) => {
    if (!escutaPermitida) return;
    let valor = null;
    try { valor = JSON.parse(payload); } catch (_) { return; }
    document.dispatchEvent(new CustomEvent('__zavel_evento',
        { detail: JSON.stringify({ evento, payload: valor }) }));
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
