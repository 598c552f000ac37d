#pragma once

// Stamp text as a simple font shows it: Windows-1252 codes inside a PDF literal string.

#include <cstdint>
#include <string>
#include <string_view>

namespace zavel::pdf_export {

// Characters outside Windows-1252 give '?'; the en and em dashes give the hyphen.
std::uint8_t codificar_windows_1252(char32_t caracter);

// The character a code stands for; codes without one decode to '?'.
char32_t descodificar_windows_1252(std::uint8_t codigo);

// One byte's form inside a PDF literal string.
std::string escapar_texto_pdf(std::uint8_t byte);

// UTF-8 text as Windows-1252 bytes; bytes that are not UTF-8 count as characters outside it.
std::string texto_windows_1252(std::string_view utf8);

// The built-in Helvetica width of a character, in thousandths of the em.
int largura_helvetica(char32_t caracter);

}  // namespace zavel::pdf_export
