// The relay, in the isolated world of the top frame only: iframes have no relay, and the
// page's own scripts cannot see the native handler. The origin sent is the top document's.
// The names between @ signs are filled in by the framework when it installs the script.
(() => {
  if (window.top !== window) return;
  const canal = window.webkit.messageHandlers['@CANAL_NATIVO@'];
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
      if (comando === '@COMANDO_ESCUTAR@') escutaPermitida = true;
      if (typeof valor === 'string') responder(id, 't', valor);
      else responder(id, 'j', Array.isArray(valor) ? String(valor[0]) : 'null');
    }, (erro) => {
      responder(id, 'e', erro && erro.message !== undefined ? String(erro.message) : String(erro));
    });
  });
  globalThis.__zavel_entregar_evento = (evento, payload) => {
    if (!escutaPermitida) return;
    document.dispatchEvent(new CustomEvent('__zavel_evento',
        { detail: JSON.stringify(evento) + '\n' + payload }));
  };
})();
