#pragma once

// Start addresses: parsed and written back the way WebKit (and every WHATWG browser) writes
// them, so that the start page and the authorised domain compare equal to what the
// navigation policy is later handed.

#include <string>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::shell {

struct Endereco {
  std::string texto;  // normalised form
  std::string esquema;
  std::string host;  // lower-case name, IPv4 dotted, IPv6 in brackets
};

// An absolute address in WHATWG's normalised form, or "URL inválido: " + the parser's text.
Resultado<Endereco> analisar_endereco(std::string_view texto);

// An http or https address with a host and no credentials; else the validation message.
Resultado<Endereco> validar_url_destino(std::string_view texto);

}  // namespace zavel::shell
