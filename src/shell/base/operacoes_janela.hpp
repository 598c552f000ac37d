#pragma once

// The window operations that the reveal, the screens and the close handshake use, so that their
// logic runs against the real windows or against a window that a test controls.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comum/resultado.hpp"
#include "platform/webview/geometria.hpp"

namespace zavel::shell {

// Physical pixels, in the window framework's own records.
using webview::Monitor;
using webview::Posicao;
using webview::Tamanho;

// Queries wait for their answer; show, focus, maximize, unmaximize and set position are done
// before they return; close, destroy and script evaluation are only sent.
class OperacoesJanela {
 public:
  virtual ~OperacoesJanela() = default;

  virtual Resultado<void> mostrar() = 0;
  virtual Resultado<void> focar() = 0;
  virtual Resultado<void> maximizar() = 0;
  virtual Resultado<void> desmaximizar() = 0;
  virtual Resultado<void> definir_posicao(Posicao posicao) = 0;
  virtual Resultado<bool> maximizada() = 0;
  virtual Resultado<Posicao> posicao_exterior() = 0;
  virtual Resultado<Tamanho> tamanho_exterior() = 0;
  virtual Resultado<std::vector<Monitor>> monitores() = 0;
  virtual Resultado<std::optional<Monitor>> monitor_principal() = 0;
  virtual Resultado<void> fechar() = 0;
  virtual Resultado<void> destruir() = 0;
  virtual Resultado<void> avaliar_script(const std::string& script) = 0;
  // Shows `html` as the document of `endereco`, which stays the page's address.
  virtual Resultado<void> carregar_html_alternativo(const std::string& html,
                                                    const std::string& endereco) = 0;
  // False once the window is gone.
  virtual bool existe() = 0;
  // Runs `tarefa` on the main thread once the window has painted a frame after being shown.
  virtual void depois_de_pintar(std::function<void()> tarefa) { tarefa(); }
};

}  // namespace zavel::shell
