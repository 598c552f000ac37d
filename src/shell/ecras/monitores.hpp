#pragma once

// Whether a window can be reached on the attached monitors, and putting it back in the middle of
// one when it cannot.

#include <span>

#include "shell/base/operacoes_janela.hpp"

namespace zavel::shell {

// Some monitor shows at least 96 px of the window's width and 32 px of its top strip (its first
// 64 px), counting the monitor's whole rectangle. Tried in list order.
bool janela_visivel_em_monitor(Posicao posicao, Tamanho tamanho,
                               std::span<const Monitor> monitores);

// Where a window of `tamanho` sits centred on `monitor`; at the monitor's top-left corner along
// an axis where the window is larger.
Posicao posicao_centrada(Tamanho tamanho, const Monitor& monitor);

// Unmaximizes a maximized window first, then centres it with its size read again. The first
// failing operation ends it with its error.
Resultado<void> centrar_janela_no_monitor(OperacoesJanela& janela, bool maximizada,
                                          const Monitor& monitor);

}  // namespace zavel::shell
