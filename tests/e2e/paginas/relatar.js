// Sends what the page saw to the test server; `?relatorio=...` names the report.
window.relatar = function (dados) {
  const nome = new URLSearchParams(location.search).get('relatorio') || location.pathname;
  return fetch('http://127.0.0.1:' + location.port + '/report', {
    method: 'POST',
    mode: 'no-cors',
    body: JSON.stringify(Object.assign({ relatorio: nome, origem: location.origin }, dados)),
  });
};
window.descrever = function (erro) {
  return typeof erro === 'string' ? erro : String(erro && erro.message !== undefined ? erro.message : erro);
};
