#pragma once

#include <string>
#include <string_view>

#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// The bytes of a PDF text string: ASCII text as it is, any other text as UTF-16BE after
// the byte-order mark FE FF.
std::string bytes_texto_pdf(std::string_view utf8);

// A string object holding bytes_texto_pdf(utf8).
QPDFObjectHandle texto_pdf(std::string_view utf8);

}  // namespace zavel::pdf
