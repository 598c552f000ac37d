#pragma once

// Windows built from a label, and the handle through which any thread asks for window
// operations. Every operation is carried out on the main thread: called there it runs at
// once; from another thread it is posted and, unless said otherwise, waited for.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comum/resultado.hpp"
#include "platform/webview/geometria.hpp"

namespace zavel::webview {

class Aplicacao;
struct EstadoAplicacao;
// The window's own WebKit and GTK objects (platform/webview/nativo.hpp), for the facilities
// the framework does not wrap: printing and the context menu.
struct VistaNativa;
struct MenuContextoNativo;

class Janela {
 public:
  Janela(std::shared_ptr<EstadoAplicacao> app, std::string rotulo)
      : app_(std::move(app)), rotulo_(std::move(rotulo)) {}

  const std::string& rotulo() const { return rotulo_; }
  bool existe() const;

  Resultado<void> mostrar() const;
  Resultado<void> focar() const;
  // A close request: the window's close hook may hold it; without one the window goes.
  // Posted without waiting.
  Resultado<void> fechar() const;
  // Destroys the window without a close request. Posted without waiting.
  Resultado<void> destruir() const;
  Resultado<void> maximizar() const;
  Resultado<void> desmaximizar() const;
  Resultado<bool> maximizada() const;
  Resultado<Posicao> posicao_exterior() const;
  Resultado<Tamanho> tamanho_exterior() const;
  Resultado<void> definir_posicao(Posicao posicao) const;
  Resultado<std::vector<Monitor>> monitores() const;
  Resultado<std::optional<Monitor>> monitor_principal() const;

  // Evaluates a script in the top frame of the current page (the page's own world), posted
  // without waiting for its result.
  Resultado<void> avaliar_script(std::string script) const;
  // Starts loading an address; waits until the request is taken.
  Resultado<void> navegar(std::string endereco) const;
  // Shows `html` as the document of `endereco` (its address and base stay that address).
  Resultado<void> carregar_html_alternativo(std::string html, std::string endereco) const;
  // The current page's address.
  Resultado<std::string> endereco() const;

  // Goes back in the page's history when it can. Posted without waiting.
  Resultado<void> voltar() const;
  // Runs `tarefa` on the main thread once the window has painted its next frame, or after
  // `limite_ms` when it paints nothing; at once when the window is gone. Posted without
  // waiting.
  Resultado<void> depois_de_pintar(std::function<void()> tarefa, unsigned limite_ms) const;

  // Runs `trabalho` on the main thread with the window's widgets (for facilities the
  // framework does not wrap, such as printing), posted without waiting.
  Resultado<void> executar_nativo(std::function<void(const VistaNativa&)> trabalho) const;

 private:
  std::shared_ptr<EstadoAplicacao> app_;
  std::string rotulo_;
};

// Only X11 tells where a window is; elsewhere (Wayland) GTK answers 0, 0 for every window.
Resultado<void> posicoes_janelas_conhecidas();

// ---- hooks ---------------------------------------------------------------------------

// A navigation of a page of the window (main frame or iframe: WebKit does not say which).
struct PedidoNavegacao {
  std::string endereco;
  std::string metodo;        // "GET", "POST", ...
  bool nova_janela = false;  // a target "_blank" link
};

// The response to a navigation, where WebKit says whether it is the main frame's.
struct RespostaNavegacao {
  std::string endereco;
  bool quadro_principal = false;
};

// The main frame's load, in order: `iniciado`, then `pedido` for a document fetched from an
// address (not for one that WebKit makes itself: about:blank, a refused port), then
// `redirecionado`, `confirmado` and `terminado`, or `falhou` before `terminado`.
enum class FaseCarregamento { iniciado, pedido, redirecionado, confirmado, terminado, falhou };

struct EventoCarregamento {
  FaseCarregamento fase;
  // At `pedido` and `redirecionado` the main frame's request, at `falhou` the failed address.
  // Otherwise the page's address as WebKit shows it: at `iniciado` the address the program
  // asked to load, or still the page being left when the page itself started the load; from
  // `confirmado` on the new document's.
  std::string endereco;
  // For `iniciado`: the program asked for this load, so `endereco` is the address it asked for.
  bool pedido_do_programa = false;
  // For `falhou` only.
  std::string erro;
  bool interrompido_pela_politica = false;  // our own decision stopped it
  bool cancelado = false;
};

// The close request of a window; `reter` keeps the window.
class PedidoFecho {
 public:
  void reter() { retido_ = true; }
  bool retido() const { return retido_; }

 private:
  bool retido_ = false;
};

enum class ConteudoJanela { embutido, externo };

struct OpcoesJanela {
  std::string rotulo;
  ConteudoJanela conteudo = ConteudoJanela::externo;
  std::string endereco;  // a path of the embedded assets ("/loading.html") or an address
  std::string titulo;
  std::uint32_t largura = 800;  // inner size, logical pixels
  std::uint32_t altura = 600;
  bool redimensionavel = true;
  bool moldura = true;
  bool sempre_no_topo = false;
  bool centrada = false;
  bool arrastar_ficheiros = true;  // false: dragged files reach the page's own events
  // Runs in main-frame documents before the page's own scripts, after the framework's.
  std::string script_pagina;

  // Hooks, all called on the main thread.
  std::function<void(const Janela&, const EventoCarregamento&)> ao_carregar;  // started, finished
  std::function<bool(const Janela&, const PedidoNavegacao&)> ao_navegar;      // true: allow
  std::function<void(const Janela&, const std::string& endereco)> ao_pedir_nova_janela;
};

// Hooks installed after the window is built (main thread).
struct GanchosJanela {
  // Every load change and failure, with WebKit's detail. A true answer to `falhou` means
  // the hook replaced the page (no error page of WebKit's own).
  std::function<bool(const Janela&, const EventoCarregamento&)> ao_mudar_carregamento;
  // Main-frame and iframe responses; false ignores the response (nothing is shown).
  std::function<bool(const Janela&, const RespostaNavegacao&)> ao_decidir_resposta;
  // The context menu about to open; true shows none.
  std::function<bool(const Janela&, const MenuContextoNativo&)> ao_menu_contexto;
  // The window's close request (the window-event handler).
  std::function<void(const Janela&, PedidoFecho&)> ao_pedir_fecho;
};

}  // namespace zavel::webview
