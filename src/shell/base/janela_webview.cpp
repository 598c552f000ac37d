/*
 * Holds the window operations that need more than a direct call to the framework handle; the rest
 * forward inline from the header.
 */
#include "shell/base/janela_webview.hpp"

namespace zavel::shell {

namespace {

// A window that paints nothing must not keep the loading window for ever.
constexpr unsigned TEMPO_MAXIMO_PINTURA_MS = 1500;

}  // namespace

Resultado<void> JanelaWebview::definir_posicao(Posicao posicao) {
  return janela_.definir_posicao(posicao);
}

// The framework is first asked whether window positions can be known at all; if not, its error is
// returned instead of a position.
Resultado<Posicao> JanelaWebview::posicao_exterior() {
  if (auto conhecidas = webview::posicoes_janelas_conhecidas(); !conhecidas) {
    return conhecidas.erro_como_valor();
  }
  return janela_.posicao_exterior();
}

Resultado<Tamanho> JanelaWebview::tamanho_exterior() {
  return janela_.tamanho_exterior();
}

Resultado<std::vector<Monitor>> JanelaWebview::monitores() {
  return janela_.monitores();
}

Resultado<std::optional<Monitor>> JanelaWebview::monitor_principal() {
  return janela_.monitor_principal();
}

// TEMPO_MAXIMO_PINTURA_MS is passed as the limit on the wait for a frame.
void JanelaWebview::depois_de_pintar(std::function<void()> tarefa) {
  (void)janela_.depois_de_pintar(std::move(tarefa), TEMPO_MAXIMO_PINTURA_MS);
}

}  // namespace zavel::shell
