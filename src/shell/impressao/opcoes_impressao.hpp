#pragma once

// The page's print options: page size, one margin for the four sides, and background printing.

#include <string_view>
#include <tuple>

#include "json/leitura.hpp"

namespace zavel::shell {

struct OpcoesImpressao {
  double larguraMm = 210;
  double alturaMm = 297;
  double margensMm = 0;
  bool preferirTamanhoCss = true;  // accepted from the page; the print ignores it
  bool imprimirFundos = true;
};

// The reader's expectation for the whole record, in its type errors.
inline constexpr std::string_view esperado_opcoes_impressao = "struct OpcoesImpressao";

}  // namespace zavel::shell

namespace zavel::json {

template <>
struct Registo<shell::OpcoesImpressao> {
  using O = shell::OpcoesImpressao;
  static constexpr std::string_view nome = shell::esperado_opcoes_impressao;
  static constexpr auto campos =
      std::tuple{por_omissao("larguraMm", &O::larguraMm), por_omissao("alturaMm", &O::alturaMm),
                 por_omissao("margensMm", &O::margensMm),
                 por_omissao("preferirTamanhoCss", &O::preferirTamanhoCss),
                 por_omissao("imprimirFundos", &O::imprimirFundos)};
};

}  // namespace zavel::json
