// The framework's page API object and relay (src/platform/webview/scripts) run against a
// stand-in document shared by the page's world and the relay's, with a native handler that
// the test answers: requests, the three kinds of answer, a long text argument, events.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const pasta = new URL('../../src/platform/webview/', import.meta.url);
const ler = (nome) => readFileSync(new URL(nome, pasta), 'utf8');

// The names the framework fills in, read from its headers.
const nomes = {};
for (const cabecalho of ['scripts_pagina.hpp', 'comandos.hpp']) {
  for (const [, nome, valor] of ler(cabecalho).matchAll(
      /constexpr (?:char|std::string_view) ([A-Z_]+)(?:\[\])? = "([^"]*)"/g)) {
    nomes[nome] = valor;
  }
}
const preencher = (texto) => texto.replace(/@([A-Z_]+)@/g, (m, nome) => {
  assert.ok(nome in nomes, m);
  return nomes[nome];
});

class Documento {
  constructor() { this.escutas = []; }
  addEventListener(tipo, f) { this.escutas.push({ tipo, f }); }
  dispatchEvent(e) {
    for (const { tipo, f } of this.escutas) if (tipo === e.type) f(e);
    return true;
  }
}

class CustomEvent {
  constructor(type, opcoes) { this.type = type; this.detail = opcoes && opcoes.detail; }
}

// One top document with its two worlds; `mensagens` holds each message the relay posts and
// the functions that answer it.
function pagina({ topo = true, bytes = null } = {}) {
  const document = new Documento();
  const mensagens = [];
  const canal = {
    postMessage(texto) {
      return new Promise((resolve, reject) => mensagens.push({ texto, resolve, reject }));
    },
  };
  const mundo = (extra) => {
    const w = { document, CustomEvent, location: { origin: 'http://localhost:8080' }, console,
                ...extra };
    w.window = w;
    w.top = topo ? w : {};
    return vm.createContext(w);
  };
  const rele = mundo({ webkit: { messageHandlers: { [nomes.CANAL_NATIVO]: canal } },
                       setTimeout, performance });
  if (bytes) {
    // The extension's functions and the engine's Base64 of byte arrays (strict alphabet).
    rele.__zavel_bytes = bytes;
    rele.__b64 = (u) => Buffer.from(u).toString('base64');
    rele.__de64 = (destino, t) => {
      if (t.length % 4 !== 0 || !/^[A-Za-z0-9+/]*={0,2}$/.test(t)) throw new SyntaxError('base64');
      const b = Buffer.from(t, 'base64');
      destino.set(b.subarray(0, destino.length));
      return { read: t.length, written: Math.min(b.length, destino.length) };
    };
    vm.runInContext('Uint8Array.prototype.toBase64 = function () { return __b64(this); };' +
                    'Uint8Array.prototype.setFromBase64 = function (t) { return __de64(this, t); };',
                    rele);
  }
  const principal = mundo({});
  vm.runInContext(preencher(ler('scripts/rele.js')), rele);
  vm.runInContext(preencher(ler('scripts/api_pagina.js')), principal);
  return { api: principal.__ZAVEL__, rele, mensagens, document };
}

const esperar = () => new Promise((r) => setImmediate(r));
// A few turns of the event loop, fewer when `feito` comes true sooner.
const voltas = async (feito) => {
  for (let i = 0; i < 10 && !feito(); ++i) await new Promise((r) => setTimeout(r, 0));
};

test('o pedido chega ao canal com a origem, e as tres respostas chegam a pagina', async () => {
  const { api, mensagens } = pagina();
  const texto = api.invoke('ler_ficheiro_binario', { caminho: '/a' });
  const json = api.invoke('verificar_existe', { caminho: '/b' });
  const erro = api.invoke('criar_diretorio', { caminho: '/c' });
  assert.equal(mensagens.length, 3);
  assert.equal(mensagens[0].texto,
               '"http://localhost:8080"\n"ler_ficheiro_binario"\n{"caminho":"/a"}\n');
  mensagens[0].resolve('QUJD');
  mensagens[1].resolve(['{"existe":true}']);
  mensagens[2].reject(new Error('Não foi possível criar a pasta'));
  assert.equal(await texto, 'QUJD');
  assert.deepEqual({ ...(await json) }, { existe: true });
  await assert.rejects(erro, (e) => e === 'Não foi possível criar a pasta');
});

test('um texto longo segue fora do JSON, no fim do pedido', async () => {
  const { api, mensagens } = pagina();
  const grande = 'A'.repeat(70000);
  const r = api.invoke('gravar_ficheiro_binario', { caminho: '/x', base64: grande });
  assert.equal(mensagens[0].texto, '"http://localhost:8080"\n"gravar_ficheiro_binario"\n' +
               '{"caminho":"/x"}\n"base64"\n' + grande);
  mensagens[0].resolve(['null']);
  assert.equal(await r, null);
});

test('os eventos so chegam depois da escuta aceite', async () => {
  const { api, rele, mensagens, document } = pagina();
  const recebidos = [];
  const no_documento = [];
  document.addEventListener('__zavel_evento', (e) => no_documento.push(e.detail));
  rele.__zavel_entregar_evento('progresso', '{"n":1}');
  assert.deepEqual(no_documento, []);
  const escuta = api.event.listen('progresso', (e) => recebidos.push(e));
  await esperar();
  assert.equal(mensagens[0].texto,
               `"http://localhost:8080"\n"${nomes.COMANDO_ESCUTAR}"\n{"evento":"progresso"}\n`);
  mensagens[0].resolve(['null']);
  const parar = await escuta;
  rele.__zavel_entregar_evento('progresso', '{"n":2}');
  rele.__zavel_entregar_evento('outro', '{"n":3}');
  assert.deepEqual(recebidos.map((e) => [e.event, e.id, e.payload.n]), [['progresso', 1, 2]]);
  assert.equal(no_documento.length, 2);
  parar();
  rele.__zavel_entregar_evento('progresso', '{"n":4}');
  assert.equal(recebidos.length, 1);
});

test('um quadro que nao e o de topo nao tem API nem rele', () => {
  const { api, rele } = pagina({ topo: false });
  assert.equal(api, undefined);
  assert.equal(rele.__zavel_entregar_evento, undefined);
});

// The web extension's side of the blocks, as the relay sees it.
function extensao() {
  const feitos = new Map();
  const enviados = [];
  const recebidos = new Map();
  let proximo = 1;
  return {
    enviados,
    recebidos,
    criar(n) { feitos.set(proximo, Buffer.alloc(n)); return proximo++; },
    escrever(numero, bytes, posicao) {
      const b = feitos.get(numero);
      if (!b || posicao + bytes.length > b.length) return false;
      b.set(bytes, posicao);
      return true;
    },
    enviar(numero) { enviados.push(feitos.get(numero)); feitos.delete(numero); return true; },
    largar(numero) { feitos.delete(numero); },
    tamanho(numero) { return recebidos.has(numero) ? recebidos.get(numero).length : -1; },
    ler(numero, destino, posicao) {
      const b = recebidos.get(numero);
      if (!b || posicao + destino.length > b.length) return false;
      destino.set(b.subarray(posicao, posicao + destino.length));
      return true;
    },
    libertar(numero) { recebidos.delete(numero); },
  };
}

test('com a extensao, um Base64 longo segue decodificado num bloco; um texto invalido nao', async () => {
  const bytes = extensao();
  const { api, mensagens } = pagina({ bytes });
  const conteudo = Buffer.from(Array.from({ length: 5 * 1024 * 1024 + 2 }, (_, i) => (i * 13) & 255));
  const valido = api.invoke('gravar_ficheiro_binario', { caminho: '/x', base64: conteudo.toString('base64') });
  // Past the first slice of the decoding: what was written is dropped.
  const invalido = 'A'.repeat(6 * 1024 * 1024) + '%AAA';
  api.invoke('gravar_ficheiro_binario', { caminho: '/y', base64: invalido });
  assert.equal(mensagens[0].texto, '"http://localhost:8080"\tb\n"gravar_ficheiro_binario"\n' +
               '{"caminho":"/x"}\n["base64",1]\n');
  assert.deepEqual(bytes.enviados[0], conteudo);
  assert.equal(mensagens[1].texto, '"http://localhost:8080"\tb\n"gravar_ficheiro_binario"\n' +
               '{"caminho":"/y"}\n"base64"\n' + invalido);
  assert.equal(bytes.enviados.length, 1);
  mensagens[0].resolve(['null']);
  assert.equal(await valido, null);
  // Each ending of a Base64 text: no padding, one "=", two.
  for (const tamanho of [5 * 1024 * 1024 + 1, 5 * 1024 * 1024 + 3, 64 * 1024 + 2]) {
    const outro = Buffer.from(Array.from({ length: tamanho }, (_, i) => (i * 11) & 255));
    api.invoke('gravar_ficheiro_binario', { caminho: '/z', base64: outro.toString('base64') });
    assert.deepEqual(bytes.enviados.at(-1), outro);
  }
});

test('uma resposta em bloco chega a pagina como o seu Base64, tambem quando o bloco vem depois', async () => {
  const bytes = extensao();
  const { api, mensagens } = pagina({ bytes });
  const conteudo = Buffer.from(Array.from({ length: 3 * 1024 * 1024 + 5 }, (_, i) => (i * 7) & 255));
  bytes.recebidos.set(4, conteudo);
  const antes = api.invoke('ler_ficheiro_binario', { caminho: '/a' });
  const depois = api.invoke('ler_ficheiro_binario', { caminho: '/b' });
  mensagens[0].resolve([4, conteudo.length]);
  mensagens[1].resolve([5, 3]);
  assert.equal(await antes, conteudo.toString('base64'));
  assert.equal(bytes.recebidos.has(4), false);
  await esperar();
  bytes.recebidos.set(5, Buffer.from('abc'));
  bytes.aoChegar(5);
  assert.equal(await depois, 'YWJj');
});

test('as respostas chegam a pagina pela ordem em que o programa as deu', async () => {
  const bytes = extensao();
  const { api, mensagens } = pagina({ bytes });
  const ordem = [];
  const grande = api.invoke('ler_ficheiro_binario', { caminho: '/a' }).then(() => ordem.push('grande'));
  const pequena = api.invoke('verificar_existe', { caminho: '/b' }).then(() => ordem.push('pequena'));
  mensagens[0].resolve([1, 4 * 1024 * 1024]);
  mensagens[1].resolve(['true']);
  await esperar();
  bytes.recebidos.set(1, Buffer.alloc(4 * 1024 * 1024, 1));
  bytes.aoChegar(1);
  await Promise.all([grande, pequena]);
  assert.deepEqual(ordem, ['grande', 'pequena']);
});

test('com a ligacao propria da pagina, pedidos, respostas e eventos passam por ela', async () => {
  const bytes = extensao();
  const pedidos = [];
  let proximo = 7;
  bytes.pedir = (texto) => {
    pedidos.push(texto);
    return proximo++;
  };
  const { api, mensagens } = pagina({ bytes });
  const eco = api.invoke('eco', { a: 1 });
  const texto = api.invoke('ler_ficheiro_texto', { caminho: '/t' });
  const recusa = api.invoke('outro', {});
  assert.equal(mensagens.length, 0);
  assert.deepEqual(pedidos, ['"http://localhost:8080"\tb\n"eco"\n{"a":1}\n',
                             '"http://localhost:8080"\tb\n"ler_ficheiro_texto"\n{"caminho":"/t"}\n',
                             '"http://localhost:8080"\tb\n"outro"\n{}\n']);
  // Taken answers say so; one nobody waits for does not (its block is then let go).
  assert.equal(bytes.aoResponder(7, ['{"a":1}']), true);
  assert.equal(bytes.aoResponder(8, 'conteúdo'), true);
  assert.equal(bytes.aoResponder(9, null, 'recusado'), true);
  assert.equal(bytes.aoResponder(9, ['"outra vez"']), false);
  assert.equal(bytes.aoResponder(42, [5, 100]), false);
  assert.equal(JSON.stringify(await eco), '{"a":1}');
  assert.equal(await texto, 'conteúdo');
  await assert.rejects(recusa, (e) => e === 'recusado');

  // Events reach the page only once it listens, behind the answers already given.
  const recebidos = [];
  bytes.aoEvento('"progresso"\n{"n":1}');
  const escuta = api.event.listen('progresso', (e) => recebidos.push(e.payload.n));
  assert.equal(pedidos.length, 4);
  bytes.aoResponder(10, ['null']);
  await escuta;
  bytes.aoEvento('"progresso"\n{"n":2}');
  await voltas(() => recebidos.length > 0);
  assert.deepEqual(recebidos, [2]);

  // Without the connection (the program gave none), WebKit's message carries the request.
  bytes.pedir = () => 0;
  const pelo_webkit = api.invoke('eco', { b: 2 });
  assert.equal(mensagens.length, 1);
  mensagens[0].resolve(['{"b":2}']);
  assert.equal(JSON.stringify(await pelo_webkit), '{"b":2}');
});

// The connection as the extension drives it: each request the relay asks it to send gets a
// number; what the program does with the connection is played by the test.
function comLigacao() {
  const bytes = extensao();
  const pedidos = [];
  bytes.pedir = (texto) => pedidos.push(texto);
  return { bytes, pedidos, ...pagina({ bytes }) };
}

test('sem ligacao dada, os pedidos que a esperavam seguem pela mensagem do WebKit, por ordem', async () => {
  const { api, bytes, pedidos, mensagens } = comLigacao();
  const um = api.invoke('eco', { n: 1 });
  const dois = api.invoke('ler_ficheiro_texto', { caminho: '/t' });
  const tres = api.invoke('outro', {});
  assert.equal(pedidos.length, 3);
  bytes.pedir = () => 0;
  bytes.aoSemLigacao([1, 2, 3]);
  assert.deepEqual(mensagens.map((m) => m.texto), pedidos);
  mensagens[0].resolve(['{"n":1}']);
  mensagens[1].resolve('conteúdo');
  mensagens[2].reject(new Error('recusado'));
  assert.equal(JSON.stringify(await um), '{"n":1}');
  assert.equal(await dois, 'conteúdo');
  await assert.rejects(tres, (e) => e === 'recusado');
});

test('quando a ligacao fecha, os pedidos que nela esperavam sao recusados', async () => {
  const { api, bytes, pedidos, mensagens } = comLigacao();
  const respondido = api.invoke('eco', { n: 1 });
  const perdidos = [api.invoke('eco', { n: 2 }), api.invoke('ler_ficheiro_texto', { caminho: '/t' })];
  bytes.aoResponder(1, ['{"n":1}']);
  bytes.pedir = () => 0;
  bytes.aoFechar();
  assert.equal(JSON.stringify(await respondido), '{"n":1}');
  for (const p of perdidos) await assert.rejects(p, (e) => e === 'command channel closed');
  // Then WebKit's message carries what the page asks.
  const depois = api.invoke('eco', { n: 3 });
  assert.equal(pedidos.length, 3);
  assert.equal(mensagens.length, 1);
  mensagens[0].resolve(['{"n":3}']);
  assert.equal(JSON.stringify(await depois), '{"n":3}');
});

test('um evento logo atras da resposta a escuta, entregue antes das reacoes a ela, chega a pagina', async () => {
  const { api, bytes, document } = comLigacao();
  const recebidos = [];
  const vistos = [];
  document.addEventListener('__zavel_evento', () => vistos.push('evento'));
  document.addEventListener('__zavel_resposta', () => vistos.push('resposta'));
  const escuta = api.event.listen('progresso', (e) => recebidos.push(e.payload.n));
  await esperar();
  // Handed over one after the other, as one read of the connection does.
  bytes.aoResponder(1, ['null']);
  bytes.aoEvento('"progresso"\n{"n":1}');
  await escuta;
  await voltas(() => recebidos.length > 0);
  assert.deepEqual(recebidos, [1]);
  assert.deepEqual(vistos, ['resposta', 'evento']);
});
