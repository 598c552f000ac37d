#pragma once

// Where the main window may go: web addresses of the authorised domain; other web addresses
// without credentials go to the default browser; everything else is refused.
//
// The web engine asks about every frame's navigations without saying which frame; only the
// response says whether it is the main frame's document. So a foreign GET (and the schemes that
// iframes need) is allowed until its response, where the main frame's is stopped.

#include <string>
#include <string_view>

#include "shell/base/endereco.hpp"

namespace zavel::shell {

// http or https on exactly the domain (no sub-domains; port, path and credentials not looked at).
bool no_dominio_autorizado(const Endereco& endereco, std::string_view dominio);

// http or https on another host, with no user name and no password.
bool e_ligacao_externa(const Endereco& endereco, std::string_view dominio);

enum class Decisao {
  permitir,
  permitir_ate_resposta,  // decided again at the response, where the frame is known
  abrir_no_navegador,     // refused here, handed to the default browser
  bloquear,               // refused with the blocked-navigation line
};

// Before a navigation of any frame; `pedido_get` is false for a form post and the like.
Decisao decidir_navegacao(const Endereco& endereco, std::string_view dominio, bool pedido_get);

// At the response of a navigation whose decision was `permitir_ate_resposta`.
Decisao decidir_resposta(const Endereco& endereco, std::string_view dominio, bool quadro_principal);

// A request for a new window (a target "_blank" link, window.open): never a window.
Decisao decidir_nova_janela(const Endereco& endereco, std::string_view dominio);

// The standard-error lines of a refusal.
std::string linha_navegacao_bloqueada(std::string_view endereco);
std::string linha_nova_janela_bloqueada(std::string_view endereco);

}  // namespace zavel::shell
