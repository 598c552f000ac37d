// The dialog and opener facilities' page scripts: their operations are called through the
// command channel, where the permission check decides.
// The names between @ signs are filled in by the framework when it installs the script.
(() => {
  if (window.top !== window) return;
  const api = window.__ZAVEL__;
  if (!api) return;
  window.alert = function (mensagem) {
    api.invoke('@COMANDO_MENSAGEM@', { mensagem: String(mensagem) }).catch(() => {});
  };
  window.confirm = function (mensagem) {
    return api.invoke('@COMANDO_CONFIRMAR@', { mensagem: String(mensagem) });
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
    api.invoke('@COMANDO_ABRIR_ENDERECO@', { url: endereco.href }).catch(() => {});
  });
})();
