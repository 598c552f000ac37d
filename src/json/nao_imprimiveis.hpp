#pragma once

namespace zavel::json {

// A code point that the reader's texts show as \u{hex} inside a quoted string.
bool nao_imprimivel(char32_t ponto);

}  // namespace zavel::json
