#pragma once

// Splitting a file name as written, without asking the system about it.

#include <optional>
#include <string_view>

namespace zavel::platform {

// A file name split at its last dot into the stem and the extension (without the dot). A name
// with no dot, or whose last dot starts it (".fonts"), has no extension and is all stem.
struct PartesNome {
  std::string_view radical;
  std::optional<std::string_view> extensao;
};
PartesNome separar_extensao(std::string_view nome);

// The name has exactly the extension `extensao` (given in lower case), letters compared
// without regard to ASCII case.
bool tem_extensao(std::string_view nome, std::string_view extensao);

}  // namespace zavel::platform
