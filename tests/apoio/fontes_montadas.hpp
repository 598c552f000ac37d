#pragma once

// Font files put together inside the tests: a real font with some tables replaced, added or
// removed, to reach the code that reads one table with everything else sound.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zavel::teste {

// The font (an sfnt file, face 0) rebuilt with a new table directory: each entry of
// `alteracoes` replaces the table of that tag, adds it, or, when none, removes it. Table
// checksums are written as 0: no reader of ours checks them.
std::string fonte_com_tabelas(std::string_view fonte,
                              const std::map<std::string, std::optional<std::string>>& alteracoes);

}  // namespace zavel::teste
