#pragma once

// The names an embedded font carries in /BaseFont: its PostScript name made safe for a PDF
// name, and for a subset the six-capital tag and "+" that tell a reader the file is partial.

#include <string>
#include <string_view>

namespace zavel::pdf {

// The font's PostScript name (name id 6) with only the characters a PostScript name may hold
// (printable ASCII without delimiters) and without "#", which a PDF name would escape;
// "Fonte" when nothing is left.
std::string nome_base_seguro(std::string_view nome_postscript);

// Six capital letters drawn from the subset's program, so equal subsets share a tag and
// different ones almost never do.
std::string etiqueta_subconjunto(std::string_view programa);

// "ABCDEF+Nome": the subset's tag before the (safe) name.
std::string nome_subconjunto(std::string_view programa, std::string_view nome_base);

}  // namespace zavel::pdf
