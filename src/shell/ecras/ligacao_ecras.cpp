/*
 * Wires the loading and main windows to the start-up logic and the navigation policy. ligar_ecras
 * builds the shared LigacaoEcras and sets the loading window's load handler and the main window's
 * navigation and new-window handlers. instalar_ganchos_principal then installs the main window's
 * load, response and close hooks. Every policy decision reads the authorised domain under its
 * shared lock. Load events pass through the navigation tracker; this file applies the tracker's
 * effects, and its conclusion drives the offline screen and the reveal.
 */
#include "shell/ecras/ligacao_ecras.hpp"

#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "shell/base/estados.hpp"
#include "shell/base/janela_webview.hpp"
#include "shell/base/linha_erro.hpp"
#include "shell/ecras/apresentacao.hpp"
#include "shell/navegacao_fecho/acompanhamento_navegacao.hpp"
#include "shell/navegacao_fecho/pedido_fecho.hpp"
#include "shell/navegacao_fecho/politica_navegacao.hpp"
#include "shell/scripts_pagina/scripts_ecras.hpp"

namespace zavel::shell {

namespace {

using webview::FaseCarregamento;

void abrir_no_navegador_predefinido(const webview::Aplicacao& app, const std::string& endereco) {
  // A failed open is only logged with the address; the callers still refuse the navigation in the
  // window.
  if (auto aberto = app.abrir(endereco); !aberto) {
    escrever_linha_erro("Não foi possível abrir o link no navegador predefinido (" + endereco +
                        "): " + aberto.erro());
  }
}

// Runs `decidir` with the authorised domain under its read lock.
template <class F>
auto com_dominio(const DominioAutorizado& dominio, F&& decidir) {
  // The string_view points into the guarded string and is valid only while the lock is held, so
  // `decidir` must not keep it.
  std::shared_lock<std::shared_mutex> trinco(dominio.trinco);
  return decidir(std::string_view(dominio.dominio));
}

// The navigation handler of the window "main": any frame's navigation, decided for good where
// it can be, else at its response. Which frame it is for is not known here, so nothing of it
// is kept for the main frame's load.
bool tratar_navegacao(const webview::Aplicacao& app, const DominioAutorizado& autorizado,
                      const webview::PedidoNavegacao& pedido) {
  // An address that cannot be parsed is blocked without asking the policy.
  auto endereco = analisar_endereco(pedido.endereco);
  const Decisao decisao =
      !endereco ? Decisao::bloquear : com_dominio(autorizado, [&](std::string_view dominio) {
        // The third argument tells the policy whether the request uses the GET method.
        return decidir_navegacao(*endereco, dominio, pedido.metodo == "GET");
      });
  switch (decisao) {
    case Decisao::permitir:
    // permitir_ate_resposta lets the navigation start; tratar_resposta makes the final call when
    // the response arrives.
    case Decisao::permitir_ate_resposta:
      return true;
    case Decisao::abrir_no_navegador:
      abrir_no_navegador_predefinido(app, pedido.endereco);
      return false;
    case Decisao::bloquear:
      escrever_linha_erro(linha_navegacao_bloqueada(pedido.endereco));
      return false;
  }
  // Reached only by a value outside the four enumerators; such a value refuses the navigation.
  return false;
}

bool tratar_resposta(const webview::Aplicacao& app, const DominioAutorizado& autorizado,
                     const webview::RespostaNavegacao& resposta) {
  auto endereco = analisar_endereco(resposta.endereco);
  const Decisao decisao =
      !endereco ? (resposta.quadro_principal ? Decisao::bloquear : Decisao::permitir)
                : com_dominio(autorizado, [&](std::string_view dominio) {
                    return decidir_resposta(*endereco, dominio, resposta.quadro_principal);
                  });
  if (decisao == Decisao::abrir_no_navegador) {
    abrir_no_navegador_predefinido(app, resposta.endereco);
  } else if (decisao == Decisao::bloquear) {
    escrever_linha_erro(linha_navegacao_bloqueada(resposta.endereco));
  }
  // Only permitir accepts the response; abrir_no_navegador and bloquear both refuse it.
  return decisao == Decisao::permitir;
}

void tratar_nova_janela(const webview::Aplicacao& app, const DominioAutorizado& autorizado,
                        const std::string& texto) {
  auto endereco = analisar_endereco(texto);
  const Decisao decisao =
      !endereco ? Decisao::bloquear : com_dominio(autorizado, [&](std::string_view dominio) {
        return decidir_nova_janela(*endereco, dominio);
      });
  // No new window is ever opened in the program. Any decision other than abrir_no_navegador,
  // including an allowing one, is logged as blocked.
  if (decisao == Decisao::abrir_no_navegador) {
    abrir_no_navegador_predefinido(app, texto);
  } else {
    escrever_linha_erro(linha_nova_janela_bloqueada(texto));
  }
}

ClasseEndereco classificar(const DominioAutorizado& autorizado, std::string_view texto) {
  auto endereco = analisar_endereco(texto);
  if (!endereco) return ClasseEndereco::outro;
  return com_dominio(autorizado, [&](std::string_view dominio) {
    if (no_dominio_autorizado(*endereco, dominio)) return ClasseEndereco::no_dominio;
    // Within the domain wins over external; an unparsable address counts as outro.
    return e_ligacao_externa(*endereco, dominio) ? ClasseEndereco::externo : ClasseEndereco::outro;
  });
}

EfeitosCarregamento acompanhar(const DominioAutorizado& autorizado, AcompanhamentoNavegacao& a,
                               const webview::EventoCarregamento& evento) {
  const ClassificarEndereco classe = [&autorizado](std::string_view e) {
    return classificar(autorizado, e);
  };
  switch (evento.fase) {
    case FaseCarregamento::iniciado:
      return ao_iniciar_carregamento(a, evento.endereco, evento.pedido_do_programa, classe);
    case FaseCarregamento::pedido:
    case FaseCarregamento::redirecionado:
      return ao_pedir_documento(a, evento.endereco, classe);
    case FaseCarregamento::confirmado:
      return ao_confirmar_documento(a, evento.endereco, classe);
    case FaseCarregamento::falhou:
      // A policy interruption and a cancel reach the tracker as one flag.
      return ao_falhar_carregamento(a, evento.endereco,
                                    evento.interrompido_pela_politica || evento.cancelado, classe);
    case FaseCarregamento::terminado:
      return ao_terminar_carregamento(a, evento.endereco);
  }
  return {};
}

// Load events of the main window (its main frame's only): the effects of an allowed
// navigation, the refused about: documents, failures and the page-load handler. True when a
// failure's page was replaced by ours, or needs none.
bool tratar_carregamento_principal(const webview::Aplicacao& app, const LigacaoEcras& ligacao,
                                   const webview::Janela& janela,
                                   const webview::EventoCarregamento& evento) {
  const EfeitosCarregamento efeitos = acompanhar(*ligacao.dominio, *ligacao.acompanhamento, evento);
  const auto& contexto = ligacao.contexto;
  auto& fecho = ligacao.fecho;
  if (efeitos.registar_navegacao) {
    // Hands the close state the navegacao_em_curso flag, which tratar_navegacao_concluida later
    // checks and clears.
    registar_navegacao_permitida(*fecho, contexto->flags->navegacao_em_curso);
  }
  if (efeitos.pagina_atual) registar_pagina_atual(*fecho);
  if (!efeitos.linha_bloqueada.empty()) escrever_linha_erro(efeitos.linha_bloqueada);
  if (efeitos.voltar) {
    (void)janela.voltar();
  }
  if (!efeitos.abrir_no_navegador.empty()) {
    // The page stays: no page of WebKit's own replaces it.
    abrir_no_navegador_predefinido(app, efeitos.abrir_no_navegador);
    // Returning true keeps WebKit's own error page from replacing the current page.
    return true;
  }
  switch (efeitos.conclusao) {
    case Conclusao::nenhuma:
      return false;
    case Conclusao::sucesso:
      // The navigation is marked concluded first, then the destination's load work runs: the
      // monitor, the version probe and the reveal.
      tratar_navegacao_concluida(contexto, true, efeitos.endereco_concluido);
      tratar_carregamento_destino(contexto);
      return false;
    case Conclusao::falha:
      tratar_navegacao_concluida(contexto, false, efeitos.endereco_concluido);
      // True only while the offline page is in place. If loading it failed, the flag was reset and
      // the default error page stays.
      return contexto->documento_sem_ligacao.load();
  }
  return false;
}

void tratar_pedido_fecho_principal(const webview::Aplicacao& app,
                                   const std::shared_ptr<EstadoPedidoFecho>& estado,
                                   const webview::Janela& janela, webview::PedidoFecho& pedido) {
  // The close request is held, and tratar_pedido_fecho decides with two actions: emit
  // EVENTO_PEDIDO_FECHO with the request number as text, and start a watcher for that number on
  // this window.
  pedido.reter();
  auto operacoes = std::make_shared<JanelaWebview>(janela);
  tratar_pedido_fecho(*estado, AcoesPedidoFecho{[&app](std::uint64_t n) {
                                                  return app.emitir(EVENTO_PEDIDO_FECHO,
                                                                    std::to_string(n));
                                                },
                                                [estado, operacoes](std::uint64_t n) {
                                                  iniciar_vigia_pedido_fecho(operacoes, estado, n);
                                                }});
}

}  // namespace

LigacaoEcras ligar_ecras(const webview::Aplicacao& app, const EstadosPartilhados& estados,
                         webview::OpcoesJanela& carregamento, webview::OpcoesJanela& principal) {
  LigacaoEcras ligacao{estados.dominio, estados.fecho, std::make_shared<ContextoEcras>(),
                       std::make_shared<AcompanhamentoNavegacao>()};
  auto contexto = ligacao.contexto;
  // Replaces the EstadoArranque that ContextoEcras made by default with the shared one, so the
  // commands and the handlers see the same start-up state.
  contexto->estado = estados.arranque;
  contexto->carregamento =
      std::make_shared<JanelaWebview>(webview::Janela(app.interno(), carregamento.rotulo));
  contexto->principal =
      std::make_shared<JanelaWebview>(webview::Janela(app.interno(), principal.rotulo));
  contexto->tempo = temporizacao_do_sistema(
      [app](std::function<void()> tarefa) { return app.no_fio_principal(std::move(tarefa)); });

  carregamento.ao_carregar = [contexto](const webview::Janela&,
                                        const webview::EventoCarregamento& evento) {
    // Only the finish of the loading page's load counts; the other phases are ignored.
    if (evento.fase == FaseCarregamento::terminado) tratar_carregamento_ecra(contexto);
  };
  // End-to-end tests read the loading page through this report address.
  if (const char* relatorio = std::getenv("ZAVEL_TESTE_RELATORIO_CARREGAMENTO")) {
    carregamento.script_pagina += "\n" + script_relatorio_carregamento(relatorio);
  }
  // The main window's loads go through the hook that instalar_ganchos_principal installs, not
  // through this handler.
  principal.ao_carregar = nullptr;
  principal.ao_navegar = [app, dominio = estados.dominio](const webview::Janela&,
                                                          const webview::PedidoNavegacao& pedido) {
    return tratar_navegacao(app, *dominio, pedido);
  };
  principal.ao_pedir_nova_janela = [app, dominio = estados.dominio](const webview::Janela&,
                                                                    const std::string& endereco) {
    tratar_nova_janela(app, *dominio, endereco);
  };
  return ligacao;
}

Resultado<void> instalar_ganchos_principal(const webview::Aplicacao& app,
                                           const LigacaoEcras& ligacao) {
  webview::GanchosJanela ganchos;
  ganchos.ao_mudar_carregamento = [app, ligacao](const webview::Janela& janela,
                                                 const webview::EventoCarregamento& evento) {
    return tratar_carregamento_principal(app, ligacao, janela, evento);
  };
  ganchos.ao_decidir_resposta = [app, dominio = ligacao.dominio](
                                    const webview::Janela&,
                                    const webview::RespostaNavegacao& resposta) {
    return tratar_resposta(app, *dominio, resposta);
  };
  ganchos.ao_pedir_fecho = [app, fecho = ligacao.fecho](const webview::Janela& janela,
                                                        webview::PedidoFecho& pedido) {
    tratar_pedido_fecho_principal(app, fecho, janela, pedido);
  };
  // Installs the hooks on the window "main"; the result reports whether they were installed.
  return app.instalar_ganchos("main", std::move(ganchos));
}

}  // namespace zavel::shell
