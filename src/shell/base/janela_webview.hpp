/*
 * Adapts the framework's window handle to OperacoesJanela by forwarding each operation to it, so
 * the screens and the close handshake can run against real windows.
 */
#pragma once

// The window operations of the screens and the close handshake, carried out by the window
// framework's handle.

#include "platform/webview/janela.hpp"
#include "shell/base/operacoes_janela.hpp"

namespace zavel::shell {

// Owns one handle. servicos_comandos builds a temporary one for each close request, from the
// application and the calling window's name.
class JanelaWebview final : public OperacoesJanela {
 public:
  explicit JanelaWebview(webview::Janela janela) : janela_(std::move(janela)) {}

  Resultado<void> mostrar() override { return janela_.mostrar(); }
  Resultado<void> focar() override { return janela_.focar(); }
  Resultado<void> maximizar() override { return janela_.maximizar(); }
  Resultado<void> desmaximizar() override { return janela_.desmaximizar(); }
  // The position, geometry and monitor queries are defined in janela_webview.cpp, where the outer
  // position has an extra check first.
  Resultado<void> definir_posicao(Posicao posicao) override;
  Resultado<bool> maximizada() override { return janela_.maximizada(); }
  Resultado<Posicao> posicao_exterior() override;
  Resultado<Tamanho> tamanho_exterior() override;
  Resultado<std::vector<Monitor>> monitores() override;
  Resultado<std::optional<Monitor>> monitor_principal() override;
  Resultado<void> fechar() override { return janela_.fechar(); }
  Resultado<void> destruir() override { return janela_.destruir(); }
  Resultado<void> avaliar_script(const std::string& script) override {
    return janela_.avaliar_script(script);
  }
  Resultado<void> carregar_html_alternativo(const std::string& html,
                                            const std::string& endereco) override {
    return janela_.carregar_html_alternativo(html, endereco);
  }
  bool existe() override { return janela_.existe(); }
  // Passes a maximum wait for the paint, unlike the base class, which runs the task at once.
  void depois_de_pintar(std::function<void()> tarefa) override;

 private:
  webview::Janela janela_;
};

}  // namespace zavel::shell
