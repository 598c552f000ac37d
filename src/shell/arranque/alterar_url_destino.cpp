/*
 * Changes the start address in this order: the URL is validated, then saved as wrapper.json
 * through the platform's replacing write, then its host becomes the authorised domain under the
 * exclusive lock, and finally the window labelled main navigates to it. A failure at any step
 * returns its text and leaves the earlier steps in effect. Success returns JSON null.
 */
#include "shell/arranque/alterar_url_destino.hpp"

#include <glib.h>

#include <filesystem>
#include <mutex>

#include "platform/ficheiros.hpp"
#include "platform/gravacao_substituicao.hpp"
#include "shell/arranque/configuracao.hpp"
#include "shell/arranque/configuracao_wrapper.hpp"
#include "shell/base/endereco.hpp"

namespace zavel::shell {

// A NULL or empty configuration folder from GLib is a failure, never a relative path.
Resultado<std::string> pasta_configuracao_programa() {
  const char* base = g_get_user_config_dir();
  if (base == nullptr || *base == '\0')
    return falha("pasta de configuração do utilizador desconhecida");
  return (std::filesystem::path(base) / IDENTIFICADOR_APLICACAO).string();
}

// The folder is created first, since the write goes into it; each failure text names the step that
// failed.
Resultado<void> guardar_url_destino(const std::filesystem::path& pasta, const std::string& url) {
  if (auto criada = platform::criar_pastas(pasta); !criada) {
    return falha("Não foi possível criar a pasta de configuração: " + criada.erro());
  }
  // Never written in place: start-up refuses an unreadable file, so a crash or a full disk
  // part-way must leave the old address whole.
  if (auto gravado = platform::gravar_ficheiro_substituindo(pasta / NOME_CONFIGURACAO_WRAPPER,
                                                            escrever_configuracao_wrapper({url}));
      !gravado) {
    return falha("Não foi possível guardar o URL de destino: " + gravado.erro());
  }
  return {};
}

Resultado<nlohmann::json> alterar_url_destino(const webview::Aplicacao& app,
                                              DominioAutorizado& dominio, const std::string& url) {
  auto endereco = validar_url_destino(url);
  if (!endereco) return endereco.erro_como_valor();

  auto pasta = pasta_configuracao_programa();
  if (!pasta) return falha("Não foi possível localizar a configuração: " + pasta.erro());
  // The error from guardar_url_destino already carries its prefix, so it is returned unchanged.
  if (auto guardado = guardar_url_destino(*pasta, endereco->texto); !guardado) {
    return guardado.erro_como_valor();
  }
  {
    // The domain changes only after the file is saved, so a failed save leaves the old domain
    // authorised.
    std::unique_lock<std::shared_mutex> trinco(dominio.trinco);
    dominio.dominio = endereco->host;
  }
  auto principal = app.janela("main");
  if (!principal) return falha("A janela principal não está disponível");
  // A missing main window or a failed navigation still leaves the new address saved and
  // authorised.
  if (auto navegado = principal->navegar(endereco->texto); !navegado) {
    return falha("Não foi possível abrir o URL de destino: " + navegado.erro());
  }
  return nlohmann::json(nullptr);
}

}  // namespace zavel::shell
