#pragma once

// Reading and rewriting a part of an open file in place, by byte offset (the file position
// is neither used nor moved).

#include <cstdint>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::platform {

// Up to `tamanho` bytes from `inicio`; fewer only at the end of the file.
Resultado<std::string> ler_intervalo(const FicheiroAberto& ficheiro, std::uint64_t inicio,
                                     std::size_t tamanho);

// Writes `bytes` over the file's own from `inicio`; the file's length grows only if they
// run past its end.
Resultado<void> escrever_em(const FicheiroAberto& ficheiro, std::uint64_t inicio,
                            std::string_view bytes);

// Writes `bytes` at `inicio` and ends the file right after them.
Resultado<void> reescrever_final(const FicheiroAberto& ficheiro, std::uint64_t inicio,
                                 std::string_view bytes);

}  // namespace zavel::platform
