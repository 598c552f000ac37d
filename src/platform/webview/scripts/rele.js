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

  // Blocks of bytes: when the program's web extension put `__zavel_bytes` here, a long
  // argument that is valid Base64 goes to the program decoded, in a block of memory, and a
  // file's contents come back as a block that is turned into Base64 here. Without it, or
  // without the engine's Base64 of byte arrays, every text crosses inside the message.
  const blocos = () => {
    const b = globalThis.__zavel_bytes;
    return b && typeof Uint8Array.prototype.toBase64 === 'function' &&
        typeof Uint8Array.prototype.setFromBase64 === 'function' ? b : null;
  };
  const esperas = new Map();
  const preparar = (b) => {
    if (b.aoChegar) return;
    b.aoChegar = (numero) => {
      const chegou = esperas.get(numero);
      if (chegou) {
        esperas.delete(numero);
        chegou();
      }
    };
  };
  // The text d from `inicio` decoded and sent to the program as a block: its number, or 0
  // when the text is not strict Base64 (the program then reads it and says what is wrong).
  const enviarBloco = (b, d, inicio) => {
    const n = d.length - inicio;
    if (n === 0 || n % 4 !== 0) return 0;
    const enchimento = d.charCodeAt(d.length - 1) !== 61 ? 0 : d.charCodeAt(d.length - 2) === 61 ? 2 : 1;
    const tamanho = n / 4 * 3 - enchimento;
    if (tamanho <= 0) return 0;
    const destino = new Uint8Array(tamanho);
    try {
      // Strict, and every character read gave its bits: no white space was skipped.
      const r = destino.setFromBase64(d.slice(inicio), { lastChunkHandling: 'strict' });
      if (r.read !== n || r.written !== tamanho) return 0;
    } catch (_) { return 0; }
    return b.enviar(destino);
  };
  // 3 MiB of bytes, 4 MiB of text, between two turns of the page's event loop.
  const PASSO = 3 * 1024 * 1024;
  const textoDoBloco = async (b, numero, tamanho) => {
    const bytes = new Uint8Array(tamanho);
    if (!b.tomar(numero, bytes)) {
      await new Promise((r) => esperas.set(numero, r));
      if (!b.tomar(numero, bytes)) throw new Error('invalid command answer');
    }
    let texto = '';
    for (let i = 0; i < tamanho; i += PASSO) {
      if (i > 0) await new Promise((r) => setTimeout(r, 0));
      texto += bytes.subarray(i, i + PASSO).toBase64();
    }
    return texto;
  };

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
    let pedido = d.slice(fimId + 1);
    const b = blocos();
    if (b) {
      preparar(b);
      const fimArgumentos = d.indexOf('\n', fimComando + 1);
      const fimChave = fimArgumentos < 0 ? -1 : d.indexOf('\n', fimArgumentos + 1);
      const numero = fimChave < 0 ? 0 : enviarBloco(b, d, fimChave + 1);
      if (numero) {
        pedido = d.slice(fimId + 1, fimArgumentos + 1) +
            '[' + d.slice(fimArgumentos + 1, fimChave) + ',' + numero + ']\n';
      }
    }
    canal.postMessage(origem + (b ? '\tb' : '') + '\n' + pedido).then(async (valor) => {
      if (comando === '@COMANDO_ESCUTAR@') escutaPermitida = true;
      if (typeof valor === 'string') responder(id, 't', valor);
      else if (Array.isArray(valor) && valor.length === 2) responder(id, 't', await textoDoBloco(b, valor[0], valor[1]));
      else responder(id, 'j', Array.isArray(valor) ? String(valor[0]) : 'null');
    }).catch((erro) => {
      responder(id, 'e', erro && erro.message !== undefined ? String(erro.message) : String(erro));
    });
  });
  globalThis.__zavel_entregar_evento = (evento, payload) => {
    if (!escutaPermitida) return;
    document.dispatchEvent(new CustomEvent('__zavel_evento',
        { detail: JSON.stringify(evento) + '\n' + payload }));
  };
})();
