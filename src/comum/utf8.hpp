#pragma once

// Walking UTF-8 text one code point at a time, and the blank test that several readers share.

#include <cstddef>
#include <optional>
#include <string_view>

namespace zavel {

// One step of decoding at `posicao`: the code point and its length in bytes or, where no
// well-formed sequence starts, none and the length of the longest prefix of one there (at
// least 1: the bytes that one U+FFFD stands for).
struct PassoUtf8 {
  std::optional<char32_t> ponto;
  std::size_t bytes = 1;
};
PassoUtf8 passo_utf8(std::string_view texto, std::size_t posicao);

// The code point that starts at `posicao`, advancing `posicao` past it; none for a byte that
// does not start a well-formed sequence (then `posicao` moves one byte on).
std::optional<char32_t> proximo_ponto_codigo(std::string_view texto, std::size_t& posicao);

// Unicode White_Space (the set that trimming removes).
bool espaco_unicode(char32_t ponto);

// Nothing left once leading and trailing Unicode white space is removed.
bool em_branco(std::string_view texto);

// The text without its leading and trailing Unicode white space.
std::string_view aparar_espacos(std::string_view texto);

}  // namespace zavel
