/*
 * Classifies parsed addresses for the main window: the authorised domain is allowed, other
 * credential-free http(s) hosts go to the default browser, frame-local schemes wait for their
 * response, and the rest is blocked. decidir_navegacao runs first for every frame;
 * decidir_resposta settles the deferred cases once the frame is known.
 */
#include "shell/navegacao_fecho/politica_navegacao.hpp"

namespace zavel::shell {

namespace {

bool esquema_web(const Endereco& endereco) {
  return endereco.esquema == "http" || endereco.esquema == "https";
}

// Documents that frames open without a server; a main frame never shows them.
bool esquema_local_de_quadro(const Endereco& endereco) {
  return endereco.texto == "about:blank" || endereco.texto == "about:srcdoc" ||
         endereco.esquema == "data" || endereco.esquema == "blob";
}

}  // namespace

bool no_dominio_autorizado(const Endereco& endereco, std::string_view dominio) {
  return esquema_web(endereco) && endereco.host == dominio;
}

bool e_ligacao_externa(const Endereco& endereco, std::string_view dominio) {
  return esquema_web(endereco) && endereco.host != dominio && !endereco.tem_credenciais();
}

Decisao decidir_navegacao(const Endereco& endereco, std::string_view dominio, bool pedido_get) {
  if (no_dominio_autorizado(endereco, dominio)) return Decisao::permitir;
  // Nothing is posted to a foreign host.
  if (e_ligacao_externa(endereco, dominio)) {
    return pedido_get ? Decisao::permitir_ate_resposta : Decisao::abrir_no_navegador;
  }
  if (esquema_local_de_quadro(endereco)) return Decisao::permitir_ate_resposta;
  return Decisao::bloquear;
}

Decisao decidir_resposta(const Endereco& endereco, std::string_view dominio,
                         bool quadro_principal) {
  // Subframes keep whatever they loaded; only a main-frame document off the domain is stopped.
  if (!quadro_principal || no_dominio_autorizado(endereco, dominio)) return Decisao::permitir;
  if (e_ligacao_externa(endereco, dominio)) return Decisao::abrir_no_navegador;
  return Decisao::bloquear;
}

Decisao decidir_nova_janela(const Endereco& endereco, std::string_view dominio) {
  // No new window ever opens here; only an external link leaves, through the browser.
  return e_ligacao_externa(endereco, dominio) ? Decisao::abrir_no_navegador : Decisao::bloquear;
}

std::string linha_navegacao_bloqueada(std::string_view endereco) {
  return "Navegação bloqueada fora do domínio autorizado: " + std::string(endereco);
}

std::string linha_nova_janela_bloqueada(std::string_view endereco) {
  return "Abertura de nova janela bloqueada: " + std::string(endereco);
}

}  // namespace zavel::shell
