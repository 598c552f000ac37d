#include "pdf/nome_postscript.hpp"

#include <array>

namespace zavel::pdf {
namespace {

bool termina_em(std::string_view texto, std::string_view sufixo) {
  return texto.size() > sufixo.size() && texto.substr(texto.size() - sufixo.size()) == sufixo;
}

// Vendor marks PostScript names end with: "ArialMT", "TimesNewRomanPSMT", "Arial-BoldMT".
std::string_view sem_marca_fabricante(std::string_view nome) {
  for (std::string_view marca : {"PSMT", "MT", "PS"}) {
    if (termina_em(nome, marca)) return nome.substr(0, nome.size() - marca.size());
  }
  return nome;
}

bool maiuscula(char c) {
  return c >= 'A' && c <= 'Z';
}
bool minuscula(char c) {
  return c >= 'a' && c <= 'z';
}

// "TimesNewRoman" -> "Times New Roman": a blank before a capital that follows a small letter.
std::string separar_palavras(std::string_view nome) {
  std::string saida;
  for (std::size_t i = 0; i < nome.size(); ++i) {
    if (i > 0 && maiuscula(nome[i]) && minuscula(nome[i - 1])) saida += ' ';
    saida += nome[i];
  }
  return saida;
}

// The style part after "," or "-": its weight and slant words, in fontconfig's style form.
std::string estilo_de(std::string_view parte) {
  const bool negrito = parte.find("Bold") != std::string_view::npos ||
                       parte.find("Black") != std::string_view::npos ||
                       parte.find("Heavy") != std::string_view::npos;
  const bool italico = parte.find("Italic") != std::string_view::npos ||
                       parte.find("Oblique") != std::string_view::npos;
  if (negrito && italico) return "Bold Italic";
  if (negrito) return "Bold";
  if (italico) return "Italic";
  return "";
}

}  // namespace

FamiliaEstilo familia_e_estilo(std::string_view nome) {
  std::string_view familia = nome;
  std::string_view estilo;
  if (const auto sep = nome.find_first_of(",-"); sep != std::string_view::npos && sep > 0) {
    familia = nome.substr(0, sep);
    estilo = sem_marca_fabricante(nome.substr(sep + 1));
  }
  familia = sem_marca_fabricante(familia);
  // A name without blanks is written as words, so "TimesNewRoman" meets "Times New Roman".
  const bool tem_espaco = familia.find(' ') != std::string_view::npos;
  return {tem_espaco ? std::string(familia) : separar_palavras(familia), estilo_de(estilo)};
}

}  // namespace zavel::pdf
