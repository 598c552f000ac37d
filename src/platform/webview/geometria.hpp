#pragma once

// Positions and sizes of windows and monitors, free of GTK: the window framework answers with
// them and the shell's window-free screen logic reasons with them.

#include <cstdint>

namespace zavel::webview {

struct Posicao {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Tamanho {
  std::uint32_t largura = 0;
  std::uint32_t altura = 0;
};

// Positions and sizes of monitors and outer window frames are physical pixels.
struct Monitor {
  Posicao posicao;
  Tamanho tamanho;
  double escala = 1.0;
};

}  // namespace zavel::webview
