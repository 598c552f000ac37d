/*
 * Finds the folder holding the web-process extension. It checks two places relative to the running
 * executable: first beside it, then under ../lib/zavel.
 */
#include "shell/menu_contexto/extensao_web/pasta_extensao.hpp"

#include <array>
#include <system_error>

#include "platform/pastas_sistema.hpp"

namespace zavel::shell {

std::filesystem::path pasta_extensao_web() {
  const auto programa = platform::caminho_executavel();
  if (!programa) return {};
  const auto pasta_programa = programa->parent_path();
  const std::array candidatas{pasta_programa / "extensoes-web",
                              pasta_programa.parent_path() / "lib" / "zavel" / "extensoes-web"};
  for (const auto& pasta : candidatas) {
    // An error from exists counts as absent, so an unreadable folder moves on to the next
    // candidate.
    std::error_code erro;
    if (std::filesystem::exists(pasta / kNomeExtensaoWeb, erro)) return pasta;
  }
  return {};
}

}  // namespace zavel::shell
