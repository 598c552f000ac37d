#pragma once

// The desktop's keyboard and typing settings: no one page exists on every Linux desktop, so
// the first installed settings application of a short list is started.

#include <span>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::platform {

// Desktop entry identifiers, in order of preference (GNOME, KDE, Xfce, MATE, Cinnamon, LXQt).
std::span<const std::string_view> aplicacoes_definicoes_escrita();

// Starts the first one installed; the error names the cause (the launch's own text, or that
// none is installed).
Resultado<void> abrir_definicoes_escrita_sistema();

}  // namespace zavel::platform
