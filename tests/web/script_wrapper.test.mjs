// The main window's page script run against a small stand-in for the page: the administrator
// gesture's counting rules and the ordering rules of aoPedirFecho, with a clock and a
// framework that the test drives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const fonte = readFileSync(new URL('../../src/shell/scripts_pagina/script_wrapper.js', import.meta.url),
                           'utf8').replace('__BLOQUEAR_MENU_CONTEXTO__', '');

class Alvo {
  constructor() { this.escutas = []; }
  addEventListener(tipo, f, captura) { this.escutas.push({ tipo, f, captura: !!captura }); }
  disparar(tipo, evento) {
    evento.type = tipo;
    for (const e of this.escutas.filter((x) => x.tipo === tipo)) {
      if (evento.parado) break;
      e.f(evento);
    }
  }
}

class Elemento extends Alvo {
  constructor(tagName) {
    super();
    this.tagName = tagName.toUpperCase();
    this.filhos = [];
    this.style = {};
    this.atributos = {};
    this.value = '';
    this.textContent = '';
    this.pai = null;
  }
  appendChild(f) { f.pai = this; this.filhos.push(f); return f; }
  append(...fs) { for (const f of fs) this.appendChild(f); }
  setAttribute(n, v) { this.atributos[n] = v; }
  remove() { if (this.pai) this.pai.filhos = this.pai.filhos.filter((f) => f !== this); this.pai = null; }
  focus() { pagina.document.activeElement = this; }
  select() { this.selecionado = true; }
  procurar(id) {
    if (this.id === id) return this;
    for (const f of this.filhos) { const r = f.procurar(id); if (r) return r; }
    return null;
  }
}

let pagina;

function novaPagina({ listen, invoke } = {}) {
  const document = new Alvo();
  document.documentElement = new Elemento('html');
  document.body = new Elemento('body');
  document.activeElement = document.body;
  document.createElement = (t) => new Elemento(t);
  const window = new Alvo();
  const relogio = { agora: 1_000_000 };
  const consola = [];
  const chamadas = [];
  window.__ZAVEL__ = {
    invoke: invoke ?? ((c, a) => { chamadas.push([c, a]); return Promise.resolve(null); }),
    event: { listen: listen ?? (() => Promise.resolve(() => {})) },
  };
  const contexto = {
    window, document, location: { href: 'https://app.exemplo.pt/processos/12' },
    console: { error: (...a) => consola.push(a) },
    Date: { now: () => relogio.agora },
    Object, Promise, String, Array,
  };
  window.window = window;
  pagina = { document, window, relogio, consola, chamadas, contexto };
  vm.createContext(contexto);
  vm.runInContext(fonte, contexto);
  return pagina;
}

const tecla = (p, code, extra = {}) => {
  const evento = {
    code, key: code.replace('Key', '').toLowerCase(), repeat: false, ctrlKey: false,
    altKey: false, metaKey: false, shiftKey: false, ...extra,
    preventDefault() { this.impedido = true; }, stopImmediatePropagation() { this.parado = true; },
  };
  p.document.disparar('keydown', evento);
  p.document.disparar('keyup', { code });
  return evento;
};

const r = (p, n = 1, passoMs = 100) => {
  let ultimo;
  for (let i = 0; i < n; i++) { p.relogio.agora += passoMs; ultimo = tecla(p, 'KeyR'); }
  return ultimo;
};

const formularioAberto = (p) => p.document.documentElement.procurar('mirot-admin-code') !== null;

test('ten presses of R open the access-code form, and only the tenth is held back', () => {
  const p = novaPagina();
  assert.equal(r(p, 9).impedido, undefined);
  assert.equal(formularioAberto(p), false);
  const decima = r(p);
  assert.equal(decima.impedido, true);
  assert.equal(decima.parado, true);
  assert.equal(formularioAberto(p), true);
  assert.equal(p.document.activeElement.id, 'mirot-admin-code');
});

test('the count starts again after any other letter, a long pause, Shift or a lost focus', () => {
  const casos = [
    ['letter', (p) => tecla(p, 'KeyA')],
    ['shift alone', (p) => tecla(p, 'ShiftLeft', { shiftKey: true })],
    ['blur', (p) => p.window.disparar('blur', {})],
  ];
  for (const [nome, interromper] of casos) {
    const p = novaPagina();
    r(p, 9);
    interromper(p);
    r(p, 9);
    assert.equal(formularioAberto(p), false, nome);
    r(p);
    assert.equal(formularioAberto(p), true, nome);
  }
  const p = novaPagina();
  r(p, 5);
  r(p, 1, 5100);  // the sixth press 5.1 s after the fifth: the count is 5 at the tenth
  r(p, 4);
  assert.equal(formularioAberto(p), false);
  r(p, 4, 5000);  // exactly 5 s apart still counts: 9
  assert.equal(formularioAberto(p), false);
  r(p, 1, 5000);
  assert.equal(formularioAberto(p), true);
});

test('modifiers keep the count; auto-repeat, a held key and editable focus change nothing', () => {
  const p = novaPagina();
  r(p, 3);
  tecla(p, 'ControlLeft', { ctrlKey: true });
  tecla(p, 'KeyC', { ctrlKey: true });
  tecla(p, 'AltLeft', { altKey: true });
  tecla(p, 'MetaLeft', { metaKey: true });
  r(p, 3);
  // Held down: one press, then repeats, then a second keydown without keyup.
  p.relogio.agora += 100;
  p.document.disparar('keydown', { code: 'KeyR', repeat: false });
  p.document.disparar('keydown', { code: 'KeyR', repeat: true });
  p.document.disparar('keydown', { code: 'KeyR', repeat: false });
  p.document.disparar('keyup', { code: 'KeyR' });
  const campo = p.document.createElement('input');
  p.document.activeElement = campo;
  r(p, 5);
  const editavel = p.document.createElement('div');
  editavel.isContentEditable = true;
  p.document.activeElement = editavel;
  r(p, 5);
  p.document.activeElement = p.document.body;
  assert.equal(formularioAberto(p), false);
  r(p, 2);  // 3 + 3 + 1 + 2 = 9
  assert.equal(formularioAberto(p), false);
  r(p);
  assert.equal(formularioAberto(p), true);
});

test('the wrong code keeps the form open; the right one opens the address editor', async () => {
  const p = novaPagina();
  r(p, 10);
  const raiz = p.document.documentElement;
  const campo = raiz.procurar('mirot-admin-code');
  const formulario = campo.pai;
  campo.value = 'errado';
  formulario.disparar('submit', { preventDefault() {} });
  assert.equal(raiz.procurar('mirot-admin-error').textContent, 'Código incorreto.');
  assert.equal(campo.value, '');
  r(p, 10);  // presses while the form is open change nothing
  assert.equal(raiz.filhos.length, 1);
  campo.value = 'k_qwm731tzpb';
  formulario.disparar('submit', { preventDefault() {} });
  assert.equal(raiz.procurar('mirot-admin-code'), null);
  const url = raiz.procurar('mirot-url-input');
  assert.equal(url.value, 'https://app.exemplo.pt/processos/12');
  assert.equal(url.selecionado, true);
  url.value = 'https://outra.exemplo.pt/';
  url.pai.disparar('submit', { preventDefault() {} });
  await new Promise((f) => setImmediate(f));
  assert.equal(JSON.stringify(p.chamadas.at(-1)),
               '["alterar_url_destino",{"url":"https://outra.exemplo.pt/"}]');
  assert.equal(raiz.procurar('mirot-url-input'), null);
});

test('a rejected address keeps the editor open with the message', async () => {
  const p = novaPagina({ invoke: () => Promise.reject('Endereço inválido') });
  r(p, 10);
  const raiz = p.document.documentElement;
  const campo = raiz.procurar('mirot-admin-code');
  campo.value = 'k_qwm731tzpb';
  campo.pai.disparar('submit', { preventDefault() {} });
  raiz.procurar('mirot-url-input').pai.disparar('submit', { preventDefault() {} });
  await new Promise((f) => setImmediate(f));
  assert.equal(raiz.procurar('mirot-url-error').textContent, 'Endereço inválido');
  raiz.procurar('mirot-url-cancel').disparar('click', {});
  assert.equal(raiz.filhos.length, 0);
});

test('the context-menu guard stops the event before the page sees it', () => {
  const p = novaPagina();
  let viu = false;
  p.document.addEventListener('contextmenu', () => { viu = true; }, true);
  const evento = { stopImmediatePropagation() { this.parado = true; }, preventDefault() { this.impedido = true; } };
  p.document.disparar('contextmenu', evento);
  assert.equal(viu, false);
  assert.equal(evento.impedido, undefined);
});

test('running the script again rebuilds the bridge but installs the listeners once', () => {
  const p = novaPagina();
  const primeira = p.window.__MIROT__;
  const escutas = p.document.escutas.length;
  vm.runInContext(fonte, p.contexto);
  assert.notEqual(p.window.__MIROT__, primeira);
  assert.equal(p.window.__DESKTOP_FS__, p.window.__MIROT__);
  assert.equal(p.document.escutas.length, escutas);
});

test('bridge members send their commands, leaving undefined arguments out', async () => {
  const p = novaPagina();
  const ponte = p.window.__MIROT__;
  await ponte.imprimirParaPdf('/tmp/a.pdf');
  await ponte.escolherFicheiro(undefined);
  await ponte.fecharJanela();
  assert.deepEqual(p.chamadas.map((c) => JSON.stringify(c)), [
    '["imprimir_para_pdf",{"caminho":"/tmp/a.pdf"}]', '["escolher_ficheiro",{}]',
    '["fechar_janela",null]']);
  assert.deepEqual(Object.keys(ponte), [
    'aoPedirFecho', 'fecharJanela', 'escolherPasta', 'escolherFicheiro', 'abrirTemporario',
    'gravarFicheiroBinario', 'criarDiretorio', 'lerFicheiroBinario', 'verificarExiste',
    'abrirNoSistema', 'imprimirParaPdf', 'exportarPdf', 'analisarPdf', 'converterParaPdfa',
    'estadoExportacao', 'cancelarExportacao', 'exportarLote']);
});

// A framework whose subscription and registration answers the test releases by hand.
function frameworkManual() {
  const pendentes = [];
  const chamadas = [];
  const subscricoes = { ativas: 0, tratador: null };
  const adiar = (valor) => {
    let soltar;
    const promessa = new Promise((f) => { soltar = () => f(valor); });
    pendentes.push(soltar);
    return promessa;
  };
  return {
    chamadas, subscricoes, pendentes,
    listen: (evento, tratador) => {
      subscricoes.ativas += 1;
      subscricoes.tratador = tratador;
      return adiar(() => { subscricoes.ativas -= 1; });
    },
    invoke: (c, a) => {
      chamadas.push(`${c} ${JSON.stringify(a)}`);
      return c === 'registar_escuta_pedido_fecho' ? adiar(null) : Promise.resolve(null);
    },
    soltarTudo: async () => {
      while (pendentes.length) { pendentes.shift()(); await new Promise((f) => setImmediate(f)); }
    },
  };
}

test('aoPedirFecho cancelled before the subscription is ready leaves no registration', async () => {
  const f = frameworkManual();
  const p = novaPagina(f);
  const terminar = p.window.__MIROT__.aoPedirFecho(() => {});
  terminar();
  await f.soltarTudo();
  assert.deepEqual(f.chamadas, []);
  assert.equal(f.subscricoes.ativas, 0);
});

test('aoPedirFecho cancelled while registering unregisters once the registration lands', async () => {
  const f = frameworkManual();
  const p = novaPagina(f);
  const terminar = p.window.__MIROT__.aoPedirFecho(() => {});
  f.pendentes.shift()();  // the subscription is ready; the registration goes out
  await new Promise((r) => setImmediate(r));
  terminar();
  terminar();
  await f.soltarTudo();
  assert.deepEqual(f.chamadas, ['registar_escuta_pedido_fecho {"ativo":true}',
                                'registar_escuta_pedido_fecho {"ativo":false}']);
  assert.equal(f.subscricoes.ativas, 0);
});

test('aoPedirFecho confirms each request before calling back, and reports refusals', async () => {
  const confirmados = [];
  const f = frameworkManual();
  const invokeManual = f.invoke;
  f.invoke = (c, a) => {
    if (c !== 'confirmar_rececao_pedido_fecho') return invokeManual(c, a);
    confirmados.push(a.pedido);
    return a.pedido === 1 ? Promise.reject('pedido antigo') : Promise.resolve(null);
  };
  const p = novaPagina(f);
  let chamadas = 0;
  const terminar = p.window.__MIROT__.aoPedirFecho(async () => { chamadas += 1; });
  await f.soltarTudo();
  f.subscricoes.tratador({ payload: 1 });
  f.subscricoes.tratador({ payload: 2 });
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(confirmados, [1, 2]);
  assert.equal(chamadas, 1);
  assert.deepEqual(p.consola, [['Erro no callback de pedido de fecho:', 'pedido antigo']]);
  terminar();
  await f.soltarTudo();
  assert.equal(f.chamadas.at(-1), 'registar_escuta_pedido_fecho {"ativo":false}');
  assert.equal(f.subscricoes.ativas, 0);
});
