/*
 * Changes the start address. The URL is validated, written as wrapper.json in the user's
 * configuration folder, made the authorised host and opened in the main window. Each step returns
 * a failure text and skips the rest, so a later failure leaves the earlier steps done.
 */
#include "shell/alterar_url_destino.hpp"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "shell/configuracao.hpp"
#include "shell/configuracao_wrapper.hpp"
#include "shell/endereco.hpp"

namespace zavel::shell {

// A NULL or empty folder from g_get_user_config_dir is a failure, not a relative path.
Resultado<std::string> pasta_configuracao_programa() {
  const char* base = g_get_user_config_dir();
  if (base == nullptr || *base == '\0')
    return falha("pasta de configuração do utilizador desconhecida");
  return (std::filesystem::path(base) / IDENTIFICADOR_APLICACAO).string();
}

Resultado<nlohmann::json> alterar_url_destino(const webview::Aplicacao& app,
                                              DominioAutorizado& dominio, const std::string& url) {
  auto endereco = validar_url_destino(url);
  if (!endereco) return endereco.erro_como_valor();

  auto pasta = pasta_configuracao_programa();
  if (!pasta) return falha("Não foi possível localizar a configuração: " + pasta.erro());
  std::error_code erro;
  // The error_code form throws nothing, and a folder that already exists is not an error.
  std::filesystem::create_directories(*pasta, erro);
  if (erro) return falha("Não foi possível criar a pasta de configuração: " + erro.message());

  const auto caminho = std::filesystem::path(*pasta) / NOME_CONFIGURACAO_WRAPPER;
  {
    // The file is truncated and rewritten. The stream is checked after the write and after the
    // flush, and it closes at the end of this block.
    std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
    if (saida) saida << escrever_configuracao_wrapper({endereco->texto});
    if (saida) saida.flush();
    if (!saida) {
      return falha("Não foi possível guardar o URL de destino: " +
                   std::string(std::strerror(errno)));
    }
  }
  {
    // The exclusive lock keeps readers of the authorised domain from seeing it mid-change.
    std::unique_lock<std::shared_mutex> trinco(dominio.trinco);
    dominio.dominio = endereco->host;
  }
  auto principal = app.janela("main");
  if (!principal) return falha("A janela principal não está disponível");
  if (auto navegado = principal->navegar(endereco->texto); !navegado) {
    return falha("Não foi possível abrir o URL de destino: " + navegado.erro());
  }
  // Success is the JSON null value.
  return nlohmann::json(nullptr);
}

}  // namespace zavel::shell
