// The page API object of the top document (the page's own world):
// window.__ZAVEL__ = { invoke(comando, argumentos) -> Promise, event: { listen, unlisten } }.
// Requests and answers cross to the relay as texts in CustomEvents on the document: objects
// do not cross script worlds, and a text crosses without a copy. A request is
// "id\ncomando-as-JSON\nargumentos-as-JSON\n", then, for a long text argument taken out of
// the object, "chave-as-JSON\n", the text itself being the detail of the "__zavel_pedido_texto"
// event that follows at once; an answer "id\n" and a tag: "t" (a text
// answer: the text itself is the detail of the "__zavel_texto" event that follows at once, used
// as it comes, never parsed or cut), "j" and the answer as JSON, "e" and the rejection text. An
// event is "evento-as-JSON\npayload-as-JSON".
// The names between @ signs are filled in by the framework when it installs the script.
(() => {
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
  let textoPendente = null;
  document.addEventListener('__zavel_texto', (e) => {
    const p = textoPendente;
    textoPendente = null;
    if (p && typeof e.detail === 'string') p.resolve(e.detail);
  });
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
      // The text itself comes next, as the detail of its own event.
      textoPendente = p;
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
      let chave = '';
      let grande = '';
      try {
        // The longest text argument of a plain object (a file's Base64) goes after the
        // rest unescaped, as the tail of the request, and is never written as JSON.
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
            (chave === '' ? '' : escreverJson(chave) + '\n');
      } catch (erro) { reject(String(erro)); return; }
      pendentes.set(id, { resolve, reject });
      despachar(new Evento('__zavel_pedido', { detail: texto }));
      // The long text follows as an event of its own, never joined to another text.
      if (chave !== '') despachar(new Evento('__zavel_pedido_texto', { detail: grande }));
    });
  }
  function unlisten(evento, id) {
    const daquele = escutas.get(evento);
    if (daquele) daquele.delete(id);
  }
  async function listen(evento, tratador) {
    await invoke('@COMANDO_ESCUTAR@', { evento: String(evento) });
    const id = proximaEscuta++;
    if (!escutas.has(evento)) escutas.set(evento, new Map());
    escutas.get(evento).set(id, tratador);
    return () => unlisten(evento, id);
  }
  Object.defineProperty(window, '__ZAVEL__', {
    value: Object.freeze({ invoke, event: Object.freeze({ listen, unlisten }) }),
    writable: false, configurable: false, enumerable: false,
  });
})();
