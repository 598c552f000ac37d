#include "shell/configuracao.hpp"

#include <glib.h>

namespace zavel::shell {
namespace {

bool termina_com(std::string_view texto, std::string_view fim) {
  // The size check comes first so the start index of substr can never underflow.
  return texto.size() >= fim.size() && texto.substr(texto.size() - fim.size()) == fim;
}

// The host of an origin "https://host" (no port, no path), or none.
std::optional<std::string_view> host_https(std::string_view origem) {
  constexpr std::string_view prefixo = "https://";
  // substr on a text shorter than the prefix returns the whole text, which then differs from the
  // prefix, so no exception is thrown.
  if (origem.substr(0, prefixo.size()) != prefixo) return std::nullopt;
  std::string_view host = origem.substr(prefixo.size());
  // A port, a user or a path would be a different origin; the origin text has none of them
  // for the default port.
  if (host.empty() || host.find_first_of(":/@?#") != std::string_view::npos) return std::nullopt;
  return host;
}

std::string host_predefinido() {
  // GLib parses the default URL; an unparsable URL, or one without a host, yields an empty host.
  // host_https never returns an empty host, so an empty result here never matches.
  GUri* uri = g_uri_parse(std::string(URL_DESTINO_PREDEFINIDO).c_str(), G_URI_FLAGS_NONE, nullptr);
  std::string host = uri != nullptr && g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
  if (uri != nullptr) g_uri_unref(uri);
  return host;
}

}  // namespace

bool pagina_permitida(std::string_view janela, std::string_view origem) {
  if (janela != "main") return false;
  if (origem == webview::ORIGEM_LOCAL) return true;
  if (origem == "http://localhost:8080") return true;
  auto host = host_https(origem);
  if (!host) return false;
  // Computed on the first call and reused afterwards.
  static const std::string predefinido = host_predefinido();
  if (*host == predefinido) return true;
  const std::string sufixo = "." + std::string(DOMINIO_PREVISOES);
  // The suffix includes the leading dot. If DOMINIO_PREVISOES were example.com, then a.example.com
  // passes, while example.com and badexample.com fail the suffix test, and ".example.com" itself
  // fails the length check.
  return termina_com(*host, sufixo) && host->size() > sufixo.size();
}

webview::Permissoes permissoes_programa() {
  webview::Permissoes p;
  p.pagina_permitida = pagina_permitida;
  for (auto comando : COMANDOS_PROGRAMA) p.comandos.emplace(comando);
  return p;
}

webview::ConfiguracaoAplicacao configuracao_embutida() {
  webview::ConfiguracaoAplicacao c;
  c.produto = PRODUTO;
  c.versao = VERSAO_APLICACAO;
  c.identificador = IDENTIFICADOR_APLICACAO;
  c.prefixo_recursos = PREFIXO_RECURSOS;
  c.permissoes = permissoes_programa();
  c.geometria = webview::GeometriaJanelas{".window-state.json", {"loading"}};
  return c;
}

}  // namespace zavel::shell
