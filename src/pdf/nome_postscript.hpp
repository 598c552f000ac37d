#pragma once

// A font name as PDF files carry it ("ArialMT", "Arial,Bold", "Arial-BoldItalicMT",
// "TimesNewRomanPSMT") brought to the family and style a font matcher understands.

#include <string>
#include <string_view>

namespace zavel::pdf {

struct FamiliaEstilo {
  std::string familia;  // "Arial", "Times New Roman"
  std::string estilo;   // "", "Bold", "Italic", "Bold Italic"
};

FamiliaEstilo familia_e_estilo(std::string_view nome_postscript);

}  // namespace zavel::pdf
