// The program's script in every page of the main window: the context-menu guard, the
// administrator gesture with its access-code form and address editor, and the bridge object.
(() => {
  const api = () => window.__ZAVEL__;
  const invocar = (comando, argumentos) => api().invoke(comando, argumentos);

  // An argument the page leaves undefined is left out of the object.
  const argumentos = (objeto) => {
    const limpo = {};
    for (const chave of Object.keys(objeto)) {
      if (objeto[chave] !== undefined) limpo[chave] = objeto[chave];
    }
    return limpo;
  };

  const instalarGuardaEGesto = () => {
    document.addEventListener('contextmenu', (e) => {
      __BLOQUEAR_MENU_CONTEXTO__
      // The native menu still opens; only the page's own listeners are kept out.
      e.stopImmediatePropagation();
    }, true);

    const CODIGO_ADMIN = 'k_qwm731tzpb';
    const JANELA_PRESSOES_MS = 5000;
    const PRESSOES_PARA_ABRIR = 10;
    let pressionamentosR = 0;
    let ultimaPressaoR = 0;
    let teclaRPremida = false;
    let pedidoCodigoAberto = false;

    const reiniciarContagem = () => {
      pressionamentosR = 0;
      ultimaPressaoR = 0;
    };

    const editavel = (elemento) => {
      if (!elemento) return false;
      if (elemento.isContentEditable) return true;
      const nome = elemento.tagName;
      return nome === 'INPUT' || nome === 'TEXTAREA' || nome === 'SELECT';
    };

    const criarSobreposicao = (larguraMaxima) => {
      const sobreposicao = document.createElement('div');
      sobreposicao.style.cssText =
          'position:fixed;inset:0;z-index:2147483647;background:rgba(0,0,0,0.55);' +
          'display:flex;align-items:center;justify-content:center;font:16px Arial,sans-serif;';
      const formulario = document.createElement('form');
      formulario.style.cssText =
          'background:#fff;color:#111;box-sizing:border-box;padding:24px;border-radius:8px;' +
          'width:' + larguraMaxima + 'px;max-width:calc(100vw - 32px);' +
          'box-shadow:0 8px 32px rgba(0,0,0,0.35);';
      sobreposicao.appendChild(formulario);
      return { sobreposicao, formulario };
    };

    const criarCampo = (formulario, id, rotulo, tipo) => {
      const etiqueta = document.createElement('label');
      etiqueta.htmlFor = id;
      etiqueta.textContent = rotulo;
      etiqueta.style.cssText = 'display:block;margin-bottom:8px;font-weight:bold;';
      const campo = document.createElement('input');
      campo.id = id;
      campo.type = tipo;
      campo.required = true;
      campo.autocomplete = 'off';
      campo.style.cssText = 'display:block;width:100%;box-sizing:border-box;padding:8px;' +
          'font:inherit;border:1px solid #888;border-radius:4px;';
      formulario.append(etiqueta, campo);
      return campo;
    };

    const criarAlerta = (formulario, id) => {
      const alerta = document.createElement('div');
      alerta.id = id;
      alerta.setAttribute('role', 'alert');
      alerta.style.cssText = 'color:#c00;min-height:1.4em;margin:8px 0;';
      formulario.appendChild(alerta);
      return alerta;
    };

    const criarBotoes = (formulario, idCancelar, textoSubmeter) => {
      const linha = document.createElement('div');
      linha.style.cssText = 'display:flex;justify-content:flex-end;gap:8px;';
      const cancelar = document.createElement('button');
      cancelar.type = 'button';
      cancelar.id = idCancelar;
      cancelar.textContent = 'Cancelar';
      const submeter = document.createElement('button');
      submeter.type = 'submit';
      submeter.textContent = textoSubmeter;
      for (const botao of [cancelar, submeter]) {
        botao.style.cssText = 'font:inherit;padding:6px 14px;cursor:pointer;';
      }
      linha.append(cancelar, submeter);
      formulario.appendChild(linha);
      return cancelar;
    };

    // Cancel button, a click outside the form and Escape in the field all close the overlay.
    const ligarFecho = (sobreposicao, cancelar, campo, fechar) => {
      cancelar.addEventListener('click', fechar);
      sobreposicao.addEventListener('click', (e) => {
        if (e.target === sobreposicao) fechar();
      });
      campo.addEventListener('keydown', (e) => {
        if (e.key === 'Escape') {
          e.preventDefault();
          fechar();
        }
      });
    };

    const abrirEditorUrl = () => {
      const { sobreposicao, formulario } = criarSobreposicao(540);
      const campo = criarCampo(formulario, 'mirot-url-input', 'URL de destino', 'url');
      const alerta = criarAlerta(formulario, 'mirot-url-error');
      const cancelar = criarBotoes(formulario, 'mirot-url-cancel', 'Guardar');
      const fechar = () => sobreposicao.remove();
      ligarFecho(sobreposicao, cancelar, campo, fechar);
      formulario.addEventListener('submit', (e) => {
        e.preventDefault();
        alerta.textContent = '';
        invocar('alterar_url_destino', { url: campo.value }).then(fechar, (erro) => {
          alerta.textContent = String(erro);
        });
      });
      document.documentElement.appendChild(sobreposicao);
      campo.value = location.href;
      campo.focus();
      campo.select();
    };

    const pedirCodigoAdmin = () => {
      pedidoCodigoAberto = true;
      pressionamentosR = 0;
      const { sobreposicao, formulario } = criarSobreposicao(420);
      const campo =
          criarCampo(formulario, 'mirot-admin-code', 'Código de administração', 'password');
      const alerta = criarAlerta(formulario, 'mirot-admin-error');
      const cancelar = criarBotoes(formulario, 'mirot-admin-cancel', 'Continuar');
      const fechar = () => {
        sobreposicao.remove();
        pedidoCodigoAberto = false;
      };
      ligarFecho(sobreposicao, cancelar, campo, fechar);
      formulario.addEventListener('submit', (e) => {
        e.preventDefault();
        if (campo.value === CODIGO_ADMIN) {
          fechar();
          abrirEditorUrl();
          return;
        }
        alerta.textContent = 'Código incorreto.';
        campo.value = '';
        campo.focus();
      });
      document.documentElement.appendChild(sobreposicao);
      campo.focus();
    };

    document.addEventListener('keydown', (e) => {
      if (pedidoCodigoAberto) return;
      if (editavel(document.activeElement)) return;
      if (e.code === 'KeyR') {
        if (e.repeat || teclaRPremida) return;
        teclaRPremida = true;
        const agora = Date.now();
        if (agora - ultimaPressaoR <= JANELA_PRESSOES_MS) {
          pressionamentosR += 1;
        } else {
          pressionamentosR = 1;
        }
        ultimaPressaoR = agora;
        if (pressionamentosR >= PRESSOES_PARA_ABRIR) {
          e.preventDefault();
          e.stopImmediatePropagation();
          pedirCodigoAdmin();
        }
        return;
      }
      if (!e.ctrlKey && !e.altKey && !e.metaKey) reiniciarContagem();
    }, true);

    document.addEventListener('keyup', (e) => {
      if (e.code === 'KeyR') teclaRPremida = false;
    }, true);

    window.addEventListener('blur', () => {
      reiniciarContagem();
      teclaRPremida = false;
    });
  };

  if (window.__MIROT_WRAPPER_INIT__ !== true) {
    window.__MIROT_WRAPPER_INIT__ = true;
    instalarGuardaEGesto();
  }

  // The page side of the close handshake. The order of the asynchronous steps keeps the
  // program's listener count right even when the page cancels before the subscription is
  // ready or while the registration is on its way.
  const aoPedirFecho = (callback) => {
    let cancelado = false;
    let registo = null;
    const desregistar = (textoFalha) => {
      invocar('registar_escuta_pedido_fecho', { ativo: false }).catch((erro) => {
        console.error(textoFalha, erro);
      });
    };
    api().event.listen('mirot-pedido-fecho', (evento) => {
      invocar('confirmar_rececao_pedido_fecho', { pedido: evento.payload })
          .then(() => callback())
          .catch((erro) => console.error('Erro no callback de pedido de fecho:', erro));
    }).then((terminarSubscricao) => {
      if (cancelado) {
        terminarSubscricao();
        return;
      }
      invocar('registar_escuta_pedido_fecho', { ativo: true }).then(() => {
        if (cancelado) {
          terminarSubscricao();
          desregistar('Falha ao remover a escuta de fecho:');
        } else {
          registo = terminarSubscricao;
        }
      }, (erro) => {
        terminarSubscricao();
        console.error('Falha ao registar a escuta de fecho:', erro);
      });
    }, (erro) => {
      console.error('Falha ao escutar pedidos de fecho:', erro);
    });
    return () => {
      if (cancelado) return;
      cancelado = true;
      if (registo !== null) {
        const terminar = registo;
        registo = null;
        terminar();
        desregistar('Falha ao remover a escuta de fecho:');
      }
    };
  };

  const ponte = {
    aoPedirFecho,
    fecharJanela: () => invocar('fechar_janela'),
    escolherPasta: () => invocar('escolher_pasta'),
    escolherFicheiro: (extensao) => invocar('escolher_ficheiro', argumentos({ extensao })),
    abrirTemporario: (nome, base64) =>
        invocar('abrir_temporario', argumentos({ nome, base64 })),
    gravarFicheiroBinario: (caminho, base64) =>
        invocar('gravar_ficheiro_binario', argumentos({ caminho, base64 })),
    criarDiretorio: (caminho) => invocar('criar_diretorio', argumentos({ caminho })),
    lerFicheiroBinario: (caminho) => invocar('ler_ficheiro_binario', argumentos({ caminho })),
    verificarExiste: (caminho) => invocar('verificar_existe', argumentos({ caminho })),
    abrirNoSistema: (caminhoOuUrl) =>
        invocar('abrir_no_sistema', argumentos({ caminhoOuUrl })),
    imprimirParaPdf: (caminho, opcoes) =>
        invocar('imprimir_para_pdf', argumentos({ caminho, opcoes })),
    exportarPdf: (manifesto) => invocar('exportar_pdf', argumentos({ manifesto })),
    analisarPdf: (base64) => invocar('analisar_pdf', argumentos({ base64 })),
    converterParaPdfa: (base64) => invocar('converter_para_pdfa', argumentos({ base64 })),
    estadoExportacao: (idTarefa) => invocar('estado_exportacao', argumentos({ idTarefa })),
    cancelarExportacao: (idTarefa) => invocar('cancelar_exportacao', argumentos({ idTarefa })),
    exportarLote: (listaDeManifestos) =>
        invocar('exportar_lote', argumentos({ listaDeManifestos })),
  };
  window.__MIROT__ = ponte;
  window.__DESKTOP_FS__ = ponte;
})();
