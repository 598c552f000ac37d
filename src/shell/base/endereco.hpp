#pragma once

// Addresses: parsed and written back the way WebKit (and every WHATWG browser) writes them.
// The start address, the page permissions and the navigation policy all read addresses here,
// so that the start page and the authorised domain compare equal to what the navigation
// policy is later handed.

#include <string>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::shell {

struct Endereco {
  std::string texto;            // normalised form
  std::string esquema;          // lower case
  std::string host;             // lower-case name, IPv4 dotted, IPv6 in brackets; empty when none
  bool tem_utilizador = false;  // a user name that is not empty
  bool tem_senha = false;       // a password that is not empty

  bool tem_credenciais() const { return tem_utilizador || tem_senha; }
};

// An absolute address in WHATWG's normalised form, or "URL inválido: " + the parser's text.
Resultado<Endereco> analisar_endereco(std::string_view texto);

// An http or https address with a host and no credentials; else the validation message.
Resultado<Endereco> validar_url_destino(std::string_view texto);

}  // namespace zavel::shell
