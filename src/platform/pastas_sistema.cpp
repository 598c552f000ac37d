/*
 * Asks fontconfig, the environment, /proc and GLib for the font folders, the executable's path and
 * the per-user runtime folder.
 */
#include "platform/pastas_sistema.hpp"

#include <glib.h>

#include <cstdlib>
#include <system_error>

#include "platform/fontconfig.hpp"

namespace zavel::platform {

std::vector<std::filesystem::path> pastas_fontes_sistema() {
  std::vector<std::filesystem::path> pastas = pastas_fontes_fontconfig();
  // An unset or empty HOME adds no user font folders, where it would otherwise give relative
  // paths.
  if (const char* casa = std::getenv("HOME"); casa != nullptr && *casa != '\0') {
    const std::filesystem::path pasta_casa(casa);
    pastas.push_back(pasta_casa / ".local" / "share" / "fonts");
    pastas.push_back(pasta_casa / ".fonts");
  }
  return pastas;
}

std::optional<std::filesystem::path> caminho_executavel() {
  std::error_code erro;
  // An unreadable link, such as when /proc is not mounted, gives no path rather than an error.
  auto caminho = std::filesystem::read_symlink("/proc/self/exe", erro);
  if (erro || caminho.empty()) return std::nullopt;
  return caminho;
}

std::filesystem::path pasta_execucao_utilizador() {
  return std::filesystem::path(g_get_user_runtime_dir());
}

}  // namespace zavel::platform
