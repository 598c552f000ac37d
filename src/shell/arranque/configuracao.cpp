#include "shell/arranque/configuracao.hpp"

#include "shell/base/endereco.hpp"
#include "shell/comandos/tabela_comandos.hpp"

namespace zavel::shell {
namespace {

bool termina_com(std::string_view texto, std::string_view fim) {
  return texto.size() >= fim.size() && texto.substr(texto.size() - fim.size()) == fim;
}

// The host of an origin "https://host" (no port, no credentials, no path), or none. Read by
// the one address parser, so that it names hosts as the navigation policy does; only an
// origin already in its normalised form is taken.
std::optional<std::string> host_https(std::string_view origem) {
  auto endereco = analisar_endereco(origem);
  // Nothing but scheme and host (no port, no credentials), written as the parser writes it.
  const std::string so_host = "https://" + (endereco ? endereco->host : "") + "/";
  if (!endereco || endereco->texto != so_host || so_host != std::string(origem) + "/") {
    return std::nullopt;
  }
  return endereco->host;
}

std::string host_predefinido() {
  auto endereco = analisar_endereco(URL_DESTINO_PREDEFINIDO);
  return endereco ? endereco->host : std::string();
}

}  // namespace

bool pagina_permitida(std::string_view janela, std::string_view origem) {
  if (janela != "main") return false;
  if (origem == webview::ORIGEM_LOCAL) return true;
  if (origem == "http://localhost:8080") return true;
  auto host = host_https(origem);
  if (!host) return false;
  static const std::string predefinido = host_predefinido();
  if (*host == predefinido) return true;
  const std::string sufixo = "." + std::string(DOMINIO_PREVISOES);
  return termina_com(*host, sufixo) && host->size() > sufixo.size();
}

webview::Permissoes permissoes_programa() {
  webview::Permissoes p;
  p.pagina_permitida = pagina_permitida;
  for (const auto& entrada : tabela_comandos()) p.comandos.emplace(entrada.nome);
  return p;
}

webview::ConfiguracaoAplicacao configuracao_embutida() {
  webview::ConfiguracaoAplicacao c;
  c.produto = PRODUTO;
  c.versao = VERSAO_APLICACAO;
  c.identificador = IDENTIFICADOR_APLICACAO;
  c.prefixo_recursos = PREFIXO_RECURSOS;
  c.permissoes = permissoes_programa();
  c.argumentos_base64 = {ARGUMENTO_CONTEUDO};
  c.geometria = webview::GeometriaJanelas{".window-state.json", {"loading"}};
  return c;
}

}  // namespace zavel::shell
