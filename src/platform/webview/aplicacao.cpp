#include "platform/webview/aplicacao.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "platform/webview/interno.hpp"
#include "platform/webview/ligacao_direta.hpp"
#include "platform/webview/scripts_pagina.hpp"

namespace zavel::webview {
namespace {

std::string pasta_utilizador(const char* base, const std::string& identificador) {
  return (std::filesystem::path(base) / identificador).string();
}

// Web data is kept as a browser keeps it, per user, under the identifier.
WebKitWebContext* criar_contexto(const ConfiguracaoAplicacao& configuracao) {
  const std::string dados = pasta_utilizador(g_get_user_data_dir(), configuracao.identificador);
  const std::string cache = pasta_utilizador(g_get_user_cache_dir(), configuracao.identificador);
  WebKitWebsiteDataManager* gestor = webkit_website_data_manager_new(
      "base-data-directory", dados.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* contexto = webkit_web_context_new_with_website_data_manager(gestor);
  const std::string cookies = (std::filesystem::path(dados) / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(gestor), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_object_unref(gestor);
  if (!configuracao.idiomas_ortografia.empty()) {
    std::vector<const char*> idiomas;
    for (const auto& idioma : configuracao.idiomas_ortografia) idiomas.push_back(idioma.c_str());
    idiomas.push_back(nullptr);
    webkit_web_context_set_spell_checking_enabled(contexto, TRUE);
    webkit_web_context_set_spell_checking_languages(contexto, idiomas.data());
  }
  if (!configuracao.pasta_extensoes_web.empty()) {
    webkit_web_context_set_web_extensions_directory(contexto,
                                                    configuracao.pasta_extensoes_web.c_str());
  }
  return contexto;
}

// Every window closed, as when the user closes them; the last one ends the loop.
gboolean ao_sinal_terminar(gpointer dados) {
  auto& app = *static_cast<EstadoAplicacao*>(dados);
  std::vector<GtkWidget*> janelas;
  for (auto& [rotulo, janela] : app.janelas) {
    if (janela->janela != nullptr) janelas.push_back(GTK_WIDGET(janela->janela));
  }
  for (GtkWidget* janela : janelas) gtk_widget_destroy(janela);
  if (janelas.empty()) gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

// Waits for the commands still running, ESPERA_COMANDOS_NO_FIM at most in all. The task pool
// is freed when it is idle; else it is left to the end of the process with what still runs.
void aguardar_comandos(EstadoAplicacao& app) {
  const auto fim = std::chrono::steady_clock::now() + ESPERA_COMANDOS_NO_FIM;
  auto restante = [&] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        fim - std::chrono::steady_clock::now()));
  };
  const bool tarefas_paradas = app.tarefas->aguardar(restante());
  (void)app.serie.aguardar(restante());
  if (tarefas_paradas) {
    app.tarefas.reset();
  } else {
    (void)app.tarefas.release();
  }
}

// After the loop: nothing more is posted, commands not yet started are dropped (their windows
// are gone), every waiting worker gets its answer, and what the state holds (hooks and shared
// state that hold the application) is released here, on the main thread, so that the state
// ends with the run.
void terminar(EstadoAplicacao& app) {
  {
    std::lock_guard<std::mutex> trinco(app.mutex_postar);
    app.terminado = true;
  }
  app.tarefas->parar();
  app.serie.parar();
  fechar_seletores_abertos(app);
  if (app.configuracao.ao_terminar) app.configuracao.ao_terminar();
  // Tasks posted before the end run now (a window they look for is not found); a worker
  // waiting for one gets its answer. Bounded: a source that never stays quiet cannot hold us.
  for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  aguardar_comandos(app);
  std::vector<GtkWidget*> janelas;
  for (auto& [rotulo, janela] : app.janelas) {
    if (janela->janela != nullptr) janelas.push_back(GTK_WIDGET(janela->janela));
  }
  for (GtkWidget* janela : janelas) gtk_widget_destroy(janela);
  app.janelas.clear();
  {
    std::lock_guard<std::mutex> trinco(app.mutex_estados);
    app.estados.clear();
  }
  app.configuracao.tratador_comandos = nullptr;
  app.configuracao.ao_terminar = nullptr;
}

}  // namespace

Resultado<void> postar(EstadoAplicacao& app, std::function<void()> tarefa) {
  // On the main thread the task runs at once, so no lock is held: it may post again. Only the
  // main thread sets `terminado`.
  if (app.no_fio_principal()) {
    if (app.terminado.load()) return falha("o ciclo de eventos terminou");
    tarefa();
    return {};
  }
  std::lock_guard<std::mutex> trinco(app.mutex_postar);
  if (app.terminado.load()) return falha("o ciclo de eventos terminou");
  app.fila_principal.juntar(std::move(tarefa));
  return {};
}

const ConfiguracaoAplicacao& Aplicacao::configuracao() const {
  return estado_->configuracao;
}

std::optional<Janela> Aplicacao::janela(const std::string& rotulo) const {
  std::lock_guard<std::mutex> trinco(estado_->mutex_rotulos);
  if (!estado_->rotulos.contains(rotulo)) return std::nullopt;
  return Janela(estado_, rotulo);
}

bool Aplicacao::registar_estado(std::type_index tipo, std::shared_ptr<void> estado) const {
  std::lock_guard<std::mutex> trinco(estado_->mutex_estados);
  return estado_->estados.emplace(tipo, std::move(estado)).second;
}

std::shared_ptr<void> Aplicacao::procurar_estado(std::type_index tipo) const {
  std::lock_guard<std::mutex> trinco(estado_->mutex_estados);
  auto it = estado_->estados.find(tipo);
  return it == estado_->estados.end() ? nullptr : it->second;
}

Resultado<void> Aplicacao::emitir(std::string_view evento, std::string_view payload_json) const {
  auto app = estado_;
  // Behind the answers already given: on the page's own connection when it has one.
  return postar(*app, [app, script = script_entregar_evento(evento, payload_json),
                       detalhe = detalhe_evento(evento, payload_json)] {
    for (auto& [rotulo, janela] : app->janelas) {
      if (janela->vista == nullptr) continue;
      auto ligacao = janela->ligacoes.find(webkit_web_view_get_page_id(janela->vista));
      if (ligacao != janela->ligacoes.end() && !ligacao->second->fila_cheia() &&
          ligacao->second->enviar(Trama{TipoTrama::evento, 0, detalhe, {}})) {
        continue;
      }
      webkit_web_view_evaluate_javascript(janela->vista, script.c_str(), -1, MUNDO_RELE, nullptr,
                                          nullptr, nullptr, nullptr);
    }
  });
}

Resultado<void> Aplicacao::no_fio_principal(std::function<void()> tarefa) const {
  return postar(*estado_, std::move(tarefa));
}

Resultado<void> Aplicacao::executar_em_serie(std::function<void()> tarefa) const {
  return estado_->serie.executar(std::move(tarefa));
}

Resultado<void> Aplicacao::executar_tarefa(std::function<void()> tarefa) const {
  // Work is queued only while the loop runs: the pool is stopped, and maybe freed, once it has
  // ended.
  std::lock_guard<std::mutex> trinco(estado_->mutex_postar);
  if (estado_->terminado.load()) return falha("o ciclo de eventos terminou");
  return estado_->tarefas->executar(std::move(tarefa));
}

Resultado<void> iniciar_gtk() {
  // Positions, sizes and the page must not be scaled behind our back by a GDK backend other
  // than X11/Wayland chosen from the environment; GTK picks the display itself.
  if (!gtk_init_check(nullptr, nullptr)) {
    return falha("não foi possível abrir o ecrã (display) para a interface gráfica");
  }
  return {};
}

void mostrar_erro_de_arranque(const std::string& titulo, const std::string& mensagem) {
  GtkWidget* caixa = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_OK, "%s", mensagem.c_str());
  gtk_window_set_title(GTK_WINDOW(caixa), titulo.c_str());
  gtk_dialog_run(GTK_DIALOG(caixa));
  gtk_widget_destroy(caixa);
}

int correr_aplicacao(ConfiguracaoAplicacao configuracao,
                     std::function<Resultado<void>(const Aplicacao&)> configurar) {
  auto estado = std::make_shared<EstadoAplicacao>();
  estado->configuracao = std::move(configuracao);
  estado->fio_principal = std::this_thread::get_id();
  estado->contexto = criar_contexto(estado->configuracao);
  registar_esquema_local(*estado, estado->contexto);
  Aplicacao aplicacao(estado);

  auto configurado = configurar(aplicacao);
  if (!configurado) {
    std::fprintf(stderr, "Erro fatal no arranque da aplicação: %s\n", configurado.erro().c_str());
    return 101;
  }
  // With no window there is nothing to wait for.
  bool ha_janelas = false;
  {
    std::lock_guard<std::mutex> trinco(estado->mutex_rotulos);
    ha_janelas = !estado->rotulos.empty();
  }
  if (ha_janelas) {
    const guint termo = g_unix_signal_add(SIGTERM, ao_sinal_terminar, estado.get());
    const guint interrupcao = g_unix_signal_add(SIGINT, ao_sinal_terminar, estado.get());
    gtk_main();
    g_source_remove(termo);
    g_source_remove(interrupcao);
  }
  terminar(*estado);
  return 0;
}

}  // namespace zavel::webview
