#pragma once

// Names put in place of their marks in a text (the compiled-in scripts and pages carry marks
// such as @CANAL_NATIVO@ where the program's own names go).

#include <span>
#include <string>
#include <string_view>

namespace zavel {

struct Marca {
  std::string_view marca;  // never empty
  std::string_view nome;
};

// `texto` with every occurrence of each mark replaced by its name, in one pass from the left:
// a name put in is not searched again, so a name that holds a mark stays as it is. Where two
// marks start at the same place, the first in `marcas` is taken.
std::string substituir_marcas(std::string_view texto, std::span<const Marca> marcas);

}  // namespace zavel
