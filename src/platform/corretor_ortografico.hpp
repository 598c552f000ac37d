#pragma once

// The system's spell checker (Enchant) for Portuguese: the first dictionary installed of
// "pt_PT", "pt_BR" and "pt", its suggestions, and the user's personal word list.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comum/resultado.hpp"

namespace zavel::platform {

struct CorretorOrtografico;  // owns the broker and its dictionary
struct LibertarCorretor {
  void operator()(CorretorOrtografico* corretor) const;
};
using Corretor = std::unique_ptr<CorretorOrtografico, LibertarCorretor>;

// None when no Portuguese dictionary is installed.
Resultado<std::optional<Corretor>> criar_corretor_ortografico();

// The checker's suggestions in its order, at most `maximo` of them.
Resultado<std::vector<std::string>> sugerir(CorretorOrtografico& corretor, std::string_view palavra,
                                            std::size_t maximo);

// Adds the word to the user's personal dictionary, kept on disk for later checkers.
Resultado<void> adicionar_palavra(CorretorOrtografico& corretor, std::string_view palavra);

}  // namespace zavel::platform
