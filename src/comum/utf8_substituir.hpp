#pragma once

// Bytes read as UTF-8 text, the way names and file names from outside are turned into text.

#include <string>
#include <string_view>

namespace zavel {

// The bytes unchanged when they are valid UTF-8; otherwise every maximal ill-formed
// subsequence becomes U+FFFD.
std::string utf8_com_substituicao(std::string_view bytes);

bool utf8_valido(std::string_view bytes);

}  // namespace zavel
