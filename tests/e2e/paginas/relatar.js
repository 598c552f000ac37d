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
// Reports a call's answer under `nome`: its value, or the text it was refused with.
window.relatarResposta = async function (nome, promessa) {
  try {
    await relatar({ relatorio: nome, ok: true, valor: await promessa });
  } catch (erro) {
    await relatar({ relatorio: nome, ok: false, erro: descrever(erro) });
  }
};
