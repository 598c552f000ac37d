/*
 * Turns stamp text into what a PDF simple font can show. UTF-8 is decoded one code point at a
 * time, and each character becomes one Windows-1252 byte, which is then written in its escaped
 * literal-string form. Helvetica widths let callers measure the text, and kExtra serves both
 * directions of the mapping.
 */
#include "pdf_export/texto_carimbo.hpp"

#include <array>
#include <utility>

#include "comum/utf8.hpp"

namespace zavel::pdf_export {
namespace {

// Characters outside Latin-1 that have a code of their own in Windows-1252.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 27> kExtra = {{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x2D}, {0x2014, 0x2D}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

}  // namespace

std::uint8_t codificar_windows_1252(char32_t c) {
  // Printable ASCII and 0xA0 to 0xFF are the same numbers in both encodings, so they pass through
  // unchanged; control characters, tab and newline among them, fall to '?'.
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  for (const auto& [caracter, codigo] : kExtra) {
    if (caracter == c) return codigo;
  }
  return '?';
}

char32_t descodificar_windows_1252(std::uint8_t codigo) {
  if ((codigo >= 0x20 && codigo <= 0x7E) || codigo >= 0xA0) return codigo;
  // Only 0x80 to 0x9F consults the table; a code there that the table lacks, or a control code,
  // gives '?'.
  if (codigo >= 0x80) {
    for (const auto& [caracter, c] : kExtra) {
      // The dashes encode to the hyphen, so 0x96 and 0x97 have no character of their own.
      if (c == codigo) return caracter;
    }
  }
  return U'?';
}

std::string escapar_texto_pdf(std::uint8_t byte) {
  switch (byte) {
    case '(':
      return "\\(";
    case ')':
      return "\\)";
    case '\\':
      return "\\\\";
  }
  if (byte >= 0x20 && byte <= 0x7E) return std::string(1, static_cast<char>(byte));
  // Any other byte becomes a three-digit octal escape: 0xE9 (233) gives the digits 3, 5 and 1, so
  // the output is \351.
  const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                        static_cast<char>('0' + ((byte >> 3) & 7)),
                        static_cast<char>('0' + (byte & 7))};
  return std::string(octal, 4);
}

std::string texto_windows_1252(std::string_view utf8) {
  std::string saida;
  // The loop has no step of its own: p advances only through proximo_ponto_codigo. An invalid
  // sequence becomes U+FFFD, which encodes to '?'.
  for (std::size_t p = 0; p < utf8.size();) {
    const auto c = proximo_ponto_codigo(utf8, p);
    saida += static_cast<char>(codificar_windows_1252(c.value_or(U'\uFFFD')));
  }
  return saida;
}

int largura_helvetica(char32_t c) {
  switch (c) {
    case U' ':
    case U'!':
    case U',':
    case U'.':
    case U'/':
    case U':':
    case U';':
    case U'I':
    case U'\\':
    case U'f':
    case U'i':
    case U'j':
    case U'l':
    case U'r':
    case U't':
    case U'|':
      return 278;
    case U'\'':
    case U'`':
    case U'\u0131':
      return 222;
    // The dashes are drawn as the hyphen, so they take its width.
    case U'-':
    case U'\u2013':
    case U'\u2014':
      return 333;
    case U'M':
    case U'W':
    case U'm':
    case U'w':
      return 833;
    default:
      return 556;
  }
}

}  // namespace zavel::pdf_export
