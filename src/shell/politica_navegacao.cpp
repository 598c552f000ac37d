/*
 * Parses address text with GLib into an Endereco and classifies it for the main window: the
 * authorised domain is allowed, other credential-free http(s) hosts go to the default browser,
 * frame-local schemes wait for their response, and the rest is blocked. ler_endereco fills the
 * fields the decision functions compare: the lowercased scheme, the host, the user name and
 * whether a password is present.
 */
#include "shell/politica_navegacao.hpp"

#include <glib.h>

#include <memory>

namespace zavel::shell {

namespace {

// Deleter that drops the parsed URI's reference when the unique_ptr leaves scope, on both the
// failure and the success path.
struct LibertarUri {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

std::string texto_ou_vazio(const char* texto) {
  // GLib gives null for absent parts; they become empty strings, so an address with no host never
  // equals a non-empty domain.
  return texto == nullptr ? std::string() : std::string(texto);
}

bool esquema_web(const Endereco& endereco) {
  return endereco.esquema == "http" || endereco.esquema == "https";
}

// Documents that frames open without a server; a main frame never shows them.
bool esquema_local_de_quadro(const Endereco& endereco) {
  return endereco.texto == "about:blank" || endereco.texto == "about:srcdoc" ||
         endereco.esquema == "data" || endereco.esquema == "blob";
}

}  // namespace

Resultado<Endereco> ler_endereco(std::string_view texto) {
  const std::string copia(texto);
  GError* erro = nullptr;
  // HAS_PASSWORD splits the password from the user name so its presence can be recorded, and
  // ENCODED leaves percent escapes as written.
  std::unique_ptr<GUri, LibertarUri> uri(
      g_uri_parse(copia.c_str(),
                  static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED |
                                         G_URI_FLAGS_PARSE_RELAXED),
                  &erro));
  if (!uri) {
    // The message is copied before g_clear_error frees the error.
    std::string mensagem = erro != nullptr ? erro->message : "endereço inválido";
    g_clear_error(&erro);
    return falha(mensagem);
  }
  Endereco endereco;
  endereco.texto = copia;
  endereco.esquema = texto_ou_vazio(g_uri_get_scheme(uri.get()));
  for (char& c : endereco.esquema) c = static_cast<char>(g_ascii_tolower(c));
  endereco.anfitriao = texto_ou_vazio(g_uri_get_host(uri.get()));
  endereco.utilizador = texto_ou_vazio(g_uri_get_user(uri.get()));
  // Only the presence of a password is kept, never its text.
  endereco.tem_senha = g_uri_get_password(uri.get()) != nullptr;
  return endereco;
}

bool no_dominio_autorizado(const Endereco& endereco, std::string_view dominio) {
  return esquema_web(endereco) && endereco.anfitriao == dominio;
}

bool e_ligacao_externa(const Endereco& endereco, std::string_view dominio) {
  return esquema_web(endereco) && endereco.anfitriao != dominio && endereco.utilizador.empty() &&
         !endereco.tem_senha;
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
  if (!quadro_principal || no_dominio_autorizado(endereco, dominio)) return Decisao::permitir;
  if (e_ligacao_externa(endereco, dominio)) return Decisao::abrir_no_navegador;
  return Decisao::bloquear;
}

Decisao decidir_nova_janela(const Endereco& endereco, std::string_view dominio) {
  return e_ligacao_externa(endereco, dominio) ? Decisao::abrir_no_navegador : Decisao::bloquear;
}

std::string linha_navegacao_bloqueada(std::string_view endereco) {
  return "Navegação bloqueada fora do domínio autorizado: " + std::string(endereco);
}

std::string linha_nova_janela_bloqueada(std::string_view endereco) {
  return "Abertura de nova janela bloqueada: " + std::string(endereco);
}

}  // namespace zavel::shell
