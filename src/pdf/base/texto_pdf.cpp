/*
 * Encodes UTF-8 text as PDF text-string bytes, passing pure ASCII through unchanged and converting
 * anything else to UTF-16BE through qpdf; texto_pdf wraps those bytes in a string object.
 */
#include "pdf/base/texto_pdf.hpp"

#include <algorithm>
#include <qpdf/QUtil.hh>

namespace zavel::pdf {

std::string bytes_texto_pdf(std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(utf8);
  return QUtil::utf8_to_utf16(std::string(utf8));  // begins with FE FF
}

QPDFObjectHandle texto_pdf(std::string_view utf8) {
  return QPDFObjectHandle::newString(bytes_texto_pdf(utf8));
}

}  // namespace zavel::pdf
