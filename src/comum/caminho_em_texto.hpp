#pragma once

// A path as it goes into an error text: a NUL byte is shown as the two characters "\0", so
// that the text survives being printed or passed on as a C string and the reason after the
// path is not lost.

#include <string>
#include <string_view>

namespace zavel {

std::string caminho_em_texto(std::string_view caminho);

}  // namespace zavel
