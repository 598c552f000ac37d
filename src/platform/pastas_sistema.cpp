#include "platform/pastas_sistema.hpp"

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <cstdlib>
#include <memory>
#include <system_error>

namespace zavel::platform {
namespace {

struct LibertarConfig {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct LibertarListaStr {
  void operator()(FcStrList* l) const { FcStrListDone(l); }
};

// The process-wide configuration, held by reference so another thread replacing it while we
// read cannot free it under us.
std::unique_ptr<FcConfig, LibertarConfig> configuracao_atual() {
  // Rescans only when the configured interval has passed: folders added while the program
  // runs are seen, at little cost per call.
  FcInitBringUptoDate();
  return std::unique_ptr<FcConfig, LibertarConfig>(FcConfigReference(nullptr));
}

}  // namespace

std::vector<std::filesystem::path> pastas_fontes_sistema() {
  std::vector<std::filesystem::path> pastas;
  if (auto config = configuracao_atual()) {
    std::unique_ptr<FcStrList, LibertarListaStr> lista(FcConfigGetFontDirs(config.get()));
    if (lista) {
      while (FcChar8* pasta = FcStrListNext(lista.get())) {
        pastas.emplace_back(reinterpret_cast<const char*>(pasta));
      }
    }
  }
  if (const char* casa = std::getenv("HOME"); casa != nullptr && *casa != '\0') {
    const std::filesystem::path pasta_casa(casa);
    pastas.push_back(pasta_casa / ".local" / "share" / "fonts");
    pastas.push_back(pasta_casa / ".fonts");
  }
  return pastas;
}

std::optional<std::filesystem::path> caminho_executavel() {
  std::error_code erro;
  auto caminho = std::filesystem::read_symlink("/proc/self/exe", erro);
  if (erro || caminho.empty()) return std::nullopt;
  return caminho;
}

std::filesystem::path pasta_temporaria_sistema() {
  return std::filesystem::path(g_get_tmp_dir());
}

}  // namespace zavel::platform
