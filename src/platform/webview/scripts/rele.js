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
  // A text answer follows its announcement as an event of its own, untouched: joined to a
  // prefix, a long text would be copied whole when the page cut the prefix off.
  const responderTexto = (id, texto) => {
    responder(id, 't', '');
    document.dispatchEvent(new CustomEvent('__zavel_texto', { detail: texto }));
  };

  // The program's web extension puts `__zavel_bytes` here. With it, requests, answers and
  // events travel on the page's own connection to the program, and a long argument that is
  // valid Base64 goes decoded, in a block of memory, and a file's contents come back as a
  // block that is turned into Base64 here. Without it, or without the engine's Base64 of byte
  // arrays, every text crosses inside WebKit's message.
  const extensao = () => globalThis.__zavel_bytes || null;
  const blocos = () => {
    const b = extensao();
    return b && typeof Uint8Array.prototype.toBase64 === 'function' &&
        typeof Uint8Array.prototype.setFromBase64 === 'function' ? b : null;
  };
  const esperas = new Map();
  const pedidosLigacao = new Map();
  const preparar = (b) => {
    if (b.aoChegar) return;
    b.aoChegar = (numero) => {
      const chegou = esperas.get(numero);
      if (chegou) {
        esperas.delete(numero);
        chegou();
      }
    };
    // Taken at once, in the order the frames came: the frames of one read are all handed
    // over before any reaction runs. False for an answer nobody here waits for (its block is
    // then let go).
    b.aoResponder = (numero, valor, erro) => {
      const p = pedidosLigacao.get(numero);
      if (!p) return false;
      pedidosLigacao.delete(numero);
      if (typeof erro === 'string') p.falhar(new Error(erro));
      else p.aceitar(valor);
      return true;
    };
    // The program gave the page no connection: the requests that waited for it go by WebKit's
    // message, in the order they were made, and their answers settle the same promises.
    b.aoSemLigacao = (numeros) => {
      for (const numero of Array.from(numeros)) {
        const p = pedidosLigacao.get(numero);
        if (!p) continue;
        pedidosLigacao.delete(numero);
        canal.postMessage(p.texto).then(p.aceitar, p.falhar);
      }
    };
    // The connection closed: what was sent on it gets no answer.
    b.aoFechar = () => {
      const pendentes = Array.from(pedidosLigacao.values());
      pedidosLigacao.clear();
      for (const p of pendentes) p.falhar(new Error('command channel closed'));
    };
    // An event waits for the answers that came before it and then for a turn of its own: the
    // page has seen those answers then (and the listening they completed is in place), as when
    // each comes by WebKit's messages.
    b.aoEvento = (detalhe) => {
      if (!escutaPermitida) return;
      anterior = anterior.then(pausa).then(() =>
        document.dispatchEvent(new CustomEvent('__zavel_evento', { detail: detalhe })));
    };
  };
  // A request to the program; `aceitar` or `falhar` gets the answer as WebKit's reply would
  // give it. On the connection the text is kept until the request is answered: handed back,
  // it goes by WebKit's message.
  const enviarPedido = (b, texto, aceitar, falhar) => {
    const numero = b && typeof b.pedir === 'function' ? b.pedir(texto) : 0;
    if (numero) pedidosLigacao.set(numero, { texto, aceitar, falhar });
    else canal.postMessage(texto).then(aceitar, falhar);
  };
  // Blocks move a slice at a time through one small array: 3 MiB of bytes, 4 MiB of text.
  const BYTES = 3 * 1024 * 1024;
  const TEXTO = BYTES / 3 * 4;
  const CONTIGUO = 32 * 1024 * 1024;
  let fatia = null;
  const deFatia = (n) => {
    if (!fatia) fatia = new Uint8Array(BYTES);
    return fatia.subarray(0, n);
  };
  // The text decoded and sent to the program as a block: its number, or 0 when the text is
  // not strict Base64 (the program then reads it and says what is wrong). All at once: the
  // requests reach the program in the order they were made.
  const enviarBloco = (b, d) => {
    const n = d.length;
    if (n === 0 || n % 4 !== 0) return 0;
    // Characters are read only through slices of at most one answer's slice: the text of a
    // file read earlier is still the engine's chain of those slices, and reading it whole
    // would join it all at once, holding the page for as long as copying it takes.
    const fim = d.slice(n - 2);
    const enchimento = fim.charCodeAt(1) !== 61 ? 0 : fim.charCodeAt(0) === 61 ? 2 : 1;
    const tamanho = n / 4 * 3 - enchimento;
    const numero = tamanho > 0 ? b.criar(tamanho) : 0;
    if (!numero) return 0;
    try {
      for (let i = 0; i < n; i += TEXTO) {
        const parte = d.slice(i, Math.min(n, i + TEXTO));
        const esperado = parte.length / 4 * 3 - (i + TEXTO >= n ? enchimento : 0);
        const destino = deFatia(esperado);
        // Strict, and every character read gave its bits: no white space was skipped.
        const r = destino.setFromBase64(parte, { lastChunkHandling: 'strict' });
        if (r.read !== parte.length || r.written !== esperado || !b.escrever(numero, destino, i / 4 * 3)) {
          throw new Error();
        }
      }
    } catch (_) {
      b.largar(numero);
      return 0;
    }
    return b.enviar(numero) ? numero : 0;
  };
  // An answer's block as its Base64 text, the page's event loop given a turn after every
  // 30 ms of work (a turn costs about a frame: not one per slice).
  const pausa = () => new Promise((r) => setTimeout(r, 0));
  const textoDoBloco = async (b, numero, tamanho) => {
    if (b.tamanho(numero) < 0) await new Promise((r) => esperas.set(numero, r));
    if (b.tamanho(numero) !== tamanho) throw new Error('invalid command answer');
    let texto = '';
    let desde = performance.now();
    try {
      for (let i = 0; i < tamanho; i += BYTES) {
        if (performance.now() - desde > 30) {
          await pausa();
          desde = performance.now();
        }
        const destino = deFatia(Math.min(BYTES, tamanho - i));
        if (!b.ler(numero, destino, i)) throw new Error('invalid command answer');
        texto += destino.toBase64();
      }
    } finally {
      b.libertar(numero);
    }
    // The slices' texts are joined by the engine in one step, the first time the characters
    // are read. A text short enough to join within a turn is joined here: sent back or read,
    // it is then used as it is. A longer one keeps the step for its first use.
    if (texto.length <= CONTIGUO) texto.charCodeAt(0);
    return texto;
  };
  // Answers reach the page in the order they came, a block's text included.
  let anterior = Promise.resolve();

  // A request whose header names a long text argument waits for the text's own event.
  let aguardaTexto = null;
  document.addEventListener('__zavel_pedido_texto', (e) => {
    const pedir = aguardaTexto;
    aguardaTexto = null;
    if (pedir && typeof e.detail === 'string') pedir(e.detail);
  });
  document.addEventListener('__zavel_pedido', (e) => {
    aguardaTexto = null;
    const d = e.detail;
    if (typeof d !== 'string') return;
    const fimId = d.indexOf('\n');
    const fimComando = d.indexOf('\n', fimId + 1);
    if (fimId < 0 || fimComando < 0) return;
    const fimArgumentos = d.indexOf('\n', fimComando + 1);
    const fimChave = fimArgumentos < 0 ? -1 : d.indexOf('\n', fimArgumentos + 1);
    if (fimChave >= 0) {
      aguardaTexto = (texto) => pedir(d, fimId, fimComando, fimArgumentos, fimChave, texto);
    } else {
      pedir(d, fimId, fimComando, fimArgumentos, -1, '');
    }
  });
  function pedir(d, fimId, fimComando, fimArgumentos, fimChave, texto) {
    const id = Number(d.slice(0, fimId));
    let comando;
    try { comando = JSON.parse(d.slice(fimId + 1, fimComando)); } catch (_) { return; }
    // The native side reads "origem\n" and the page's request from its command on: the
    // arguments are handed on as the page wrote them, never parsed and written again here;
    // a long text goes decoded in a block when it can, after its key otherwise.
    const ext = extensao();
    if (ext) preparar(ext);
    const b = blocos();
    const numero = b && fimChave >= 0 ? enviarBloco(b, texto) : 0;
    const pedido = numero
      ? d.slice(fimId + 1, fimArgumentos + 1) + '[' + d.slice(fimArgumentos + 1, fimChave) + ',' + numero + ']\n'
      : d.slice(fimId + 1) + texto;
    const recusar = (erro) => responder(id, 'e',
        erro && erro.message !== undefined ? String(erro.message) : String(erro));
    enviarPedido(ext, origem + (b ? '\tb' : '') + '\n' + pedido, (valor) => {
      if (comando === '@COMANDO_ESCUTAR@') escutaPermitida = true;
      const pronta = Array.isArray(valor) && valor.length === 2
        ? textoDoBloco(b, valor[0], valor[1]) : Promise.resolve(valor);
      anterior = anterior.then(() => pronta).then((v) => {
        if (typeof v === 'string') responderTexto(id, v);
        else responder(id, 'j', Array.isArray(v) ? String(v[0]) : 'null');
      }, recusar);
    }, (erro) => {
      anterior = anterior.then(() => recusar(erro));
    });
  }
  globalThis.__zavel_entregar_evento = (evento, payload) => {
    if (!escutaPermitida) return;
    document.dispatchEvent(new CustomEvent('__zavel_evento',
        { detail: JSON.stringify(evento) + '\n' + payload }));
  };
})();
