#pragma once

// The application: GTK on the main thread with one main loop that ends when the last window
// is gone, the windows by label, shared state looked up by type, events to every page, the
// command channel, the embedded assets on our own scheme, dialogs, the system opener, window
// geometry and the worker pools.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "comum/pool_fios.hpp"
#include "comum/resultado.hpp"
#include "platform/webview/comandos.hpp"
#include "platform/webview/janela.hpp"

namespace zavel::webview {

// The scheme of the embedded pages; their origin is "zavel://localhost".
inline constexpr std::string_view ESQUEMA_LOCAL = "zavel";
inline constexpr std::string_view ORIGEM_LOCAL = "zavel://localhost";

// The window-geometry facility: size, position and maximized of the windows not excluded,
// restored when each is built (without showing it) and written back as they change.
struct GeometriaJanelas {
  std::string ficheiro;  // in the configuration folder, e.g. ".window-state.json"
  std::vector<std::string> excluidas;
};

struct ConfiguracaoAplicacao {
  std::string produto;
  std::string versao;
  std::string identificador;  // names the per-user folders
  // GResource path prefix of the embedded assets ("/pt/zavel/web"); a page path is joined.
  std::string prefixo_recursos;
  Permissoes permissoes;
  std::optional<GeometriaJanelas> geometria;
  TratadorComandos tratador_comandos;
  // Arguments whose text is a file's contents in Base64: the page's side decodes such a text
  // when it can, and the request carries the bytes (PedidoComando::bytes).
  std::set<std::string, std::less<>> argumentos_base64;
  // WebKit's own spell checking, in the first installed of these languages ("pt_PT"); none:
  // off.
  std::vector<std::string> idiomas_ortografia;
  // The folder of the program's web-process extensions; empty: none.
  std::string pasta_extensoes_web;
  // Runs once on the main thread when the loop has ended (no window left, SIGTERM or SIGINT),
  // after the queued commands were dropped and before the running ones are waited for: work
  // that must not outlive the program ends here.
  std::function<void()> ao_terminar;
};

class Aplicacao {
 public:
  explicit Aplicacao(std::shared_ptr<EstadoAplicacao> estado) : estado_(std::move(estado)) {}

  const ConfiguracaoAplicacao& configuracao() const;

  // Main thread only. The window is built hidden.
  Resultado<Janela> construir_janela(OpcoesJanela opcoes) const;
  Resultado<void> instalar_ganchos(const std::string& rotulo, GanchosJanela ganchos) const;
  std::optional<Janela> janela(const std::string& rotulo) const;

  // Shared state looked up by type; registering a type twice keeps the first.
  template <class T>
  bool gerir(std::shared_ptr<T> estado) const {
    return registar_estado(std::type_index(typeid(T)), std::move(estado));
  }
  template <class T>
  std::shared_ptr<T> estado() const {
    return std::static_pointer_cast<T>(procurar_estado(std::type_index(typeid(T))));
  }

  // Posts to every page of every window without waiting; any thread.
  Resultado<void> emitir(std::string_view evento, std::string_view payload_json) const;

  // Posts a task to the main thread without waiting; any thread. A task that never runs is
  // only destroyed.
  Resultado<void> no_fio_principal(std::function<void()> tarefa) const;

  // One worker thread that runs its tasks one after another, in the order they were queued:
  // the synchronous commands' file work, kept off the main loop.
  Resultado<void> executar_em_serie(std::function<void()> tarefa) const;

  // The worker pool of task commands.
  Resultado<void> executar_tarefa(std::function<void()> tarefa) const;

  // Native dialogs; called from a worker thread, they wait until the dialog closes (on the
  // main thread). None when cancelled.
  Resultado<std::optional<std::string>> escolher_pasta() const;
  struct FiltroFicheiros {
    std::string nome;
    std::vector<std::string> padroes;  // glob patterns, case-sensitive
  };
  Resultado<std::optional<std::string>> escolher_ficheiro(
      std::vector<FiltroFicheiros> filtros) const;

  // The system opener: a web address or a path with its default program; a folder opens in
  // the file manager. Any thread.
  Resultado<void> abrir(const std::string& caminho_ou_endereco) const;

  const std::shared_ptr<EstadoAplicacao>& interno() const { return estado_; }

 private:
  bool registar_estado(std::type_index tipo, std::shared_ptr<void> estado) const;
  std::shared_ptr<void> procurar_estado(std::type_index tipo) const;

  std::shared_ptr<EstadoAplicacao> estado_;
};

// Runs the application: `configurar` once on the main thread before the loop (its error is
// fatal: one line on the standard error stream and exit code 101), then the loop until no
// window is left, or until SIGTERM or SIGINT, which close every window (exit code 0). Then
// commands queued and not started are dropped, pickers still open answer as cancelled,
// `ao_terminar` runs, tasks already posted to the main thread run, the commands still running
// are waited for (a bounded wait) and the application's state is released. GTK must have been
// initialised (see iniciar_gtk).
int correr_aplicacao(ConfiguracaoAplicacao configuracao,
                     std::function<Resultado<void>(const Aplicacao&)> configurar);

// GTK on this thread, which becomes the main thread; fails when no display can be opened.
Resultado<void> iniciar_gtk();

// An error box with `titulo` and `mensagem` and one OK button, shown and waited for before
// the application runs (GTK initialised).
void mostrar_erro_de_arranque(const std::string& titulo, const std::string& mensagem);

}  // namespace zavel::webview
