#pragma once

// What the framework keeps behind the handles; main-thread data unless said otherwise.

#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>

#include "comum/pool_fios.hpp"
#include "platform/webview/aplicacao.hpp"
#include "platform/webview/fila_principal.hpp"
#include "platform/webview/mensagens_bytes.hpp"

namespace zavel::webview {

struct SeletorAberto;
class LigacaoDireta;

struct JanelaNativa {
  std::string rotulo;
  GtkWindow* janela = nullptr;  // owned by GTK; null once destroyed
  WebKitWebView* vista = nullptr;
  OpcoesJanela opcoes;
  GanchosJanela ganchos;
  // Blocks of bytes the page's side sent for its next requests, by their number.
  BlocosPorTomar<BytesPartilhados> bytes_recebidos;
  std::uint64_t proximo_bloco = 1;  // the number of the next block sent to the page
  // The connections of the page's processes, by their page's number (WebKit's page id: a new
  // process for a new site has a page of its own, and one kept for going back keeps its own).
  std::map<std::uint64_t, std::shared_ptr<LigacaoDireta>> ligacoes;
  // A load the program asked for whose start WebKit has not reported yet.
  bool carregamento_do_programa = false;
  // The last normal (not maximized) geometry seen, logical pixels, for the geometry file.
  struct {
    bool conhecida = false;
    int x = 0, y = 0, largura = 0, altura = 0;
    bool maximizada = false;
  } geometria;
};

// How long the end of the loop waits for the commands still running; one that outlasts it is
// left to the end of the process.
inline constexpr std::chrono::seconds ESPERA_COMANDOS_NO_FIM{10};

struct EstadoAplicacao : std::enable_shared_from_this<EstadoAplicacao> {
  ConfiguracaoAplicacao configuracao;
  std::thread::id fio_principal;
  WebKitWebContext* contexto = nullptr;
  std::map<std::string, std::unique_ptr<JanelaNativa>> janelas;  // main thread

  std::mutex mutex_rotulos;
  std::set<std::string> rotulos;  // windows alive, readable from any thread

  std::mutex mutex_estados;
  std::unordered_map<std::type_index, std::shared_ptr<void>> estados;

  std::set<SeletorAberto*> seletores_abertos;  // pickers on screen, main thread

  // The workers of task commands. When the loop has ended, what is queued is dropped and what
  // runs is waited for (ESPERA_COMANDOS_NO_FIM at most).
  std::unique_ptr<PoolFios> tarefas =
      std::make_unique<PoolFios>(std::max(4u, std::thread::hardware_concurrency()));
  // The one worker of the synchronous commands, in call order; it ends as the task workers do.
  // Never destroyed: a command that outlasts the wait must not hold the exit.
  PoolFios& serie = *new PoolFios(1);
  // Set once, when the loop has ended, under the lock that every post takes: a post after it
  // is refused, one before it runs while the end drains the main context.
  std::mutex mutex_postar;
  std::atomic<bool> terminado{false};
  // What workers post to the main loop, in order, a bounded batch per turn.
  FilaPrincipal fila_principal;

  bool no_fio_principal() const { return std::this_thread::get_id() == fio_principal; }
  JanelaNativa* procurar(const std::string& rotulo) {
    auto it = janelas.find(rotulo);
    return it == janelas.end() || it->second->janela == nullptr ? nullptr : it->second.get();
  }
};

// Posts `tarefa` to the main loop (any thread, no wait).
Resultado<void> postar(EstadoAplicacao& app, std::function<void()> tarefa);

// Runs `tarefa` on the main thread and waits for its answer (at once when already there).
template <class T>
Resultado<T> executar_e_esperar(EstadoAplicacao& app, std::function<Resultado<T>()> tarefa) {
  if (app.no_fio_principal()) return tarefa();
  auto promessa = std::make_shared<std::promise<Resultado<T>>>();
  auto futuro = promessa->get_future();
  auto posto =
      postar(app, [promessa, tarefa = std::move(tarefa)] { promessa->set_value(tarefa()); });
  if (!posto) return posto.erro_como_valor();
  return futuro.get();
}

inline Erro janela_inexistente(const std::string& rotulo) {
  return falha("a janela " + rotulo + " não existe");
}

// Runs `f(JanelaNativa&)` on the main thread for the window `rotulo` and waits.
template <class T, class F>
Resultado<T> com_janela(EstadoAplicacao& app, const std::string& rotulo, F f) {
  return executar_e_esperar<T>(app, [&app, rotulo, f = std::move(f)]() -> Resultado<T> {
    JanelaNativa* j = app.procurar(rotulo);
    if (j == nullptr) return janela_inexistente(rotulo);
    return f(*j);
  });
}

// What a signal handler of one window keeps: the application, weakly (a signal that comes
// after the application is gone finds nothing), and the window's label (a window destroyed
// meanwhile is not found).
struct ContextoJanela {
  std::weak_ptr<EstadoAplicacao> app;
  std::string rotulo;

  struct Encontrada {
    std::shared_ptr<EstadoAplicacao> app;  // held while the handler runs
    JanelaNativa* janela;
  };
  // Main thread: the application and the window, when both still exist.
  std::optional<Encontrada> encontrar() const;
};

// Connects `funcao` to `sinal` of `objeto` with a ContextoJanela of its own, freed with the
// connection.
gulong ligar_com_contexto(gpointer objeto, const char* sinal, GCallback funcao,
                          EstadoAplicacao& app, const std::string& rotulo);

// Building blocks of the window (other files of the framework).
void ligar_canal_comandos(EstadoAplicacao& app, JanelaNativa& janela,
                          WebKitUserContentManager* conteudo);
// The blocks of bytes the window's web process sends (its view must exist).
void ligar_bytes_recebidos(EstadoAplicacao& app, JanelaNativa& janela);
void registar_esquema_local(EstadoAplicacao& app, WebKitWebContext* contexto);
void restaurar_geometria(EstadoAplicacao& app, JanelaNativa& janela);
void acompanhar_geometria(EstadoAplicacao& app, JanelaNativa& janela);
void guardar_geometria(EstadoAplicacao& app, JanelaNativa& janela);
void ligar_sinais_janela(EstadoAplicacao& app, JanelaNativa& janela);
std::string endereco_embutido(std::string_view caminho);
// Answers every picker still on screen as cancelled and closes it (the loop has ended).
void fechar_seletores_abertos(EstadoAplicacao& app);

}  // namespace zavel::webview
