/*
 * Wraps fontconfig with RAII deleters and one function-local static mutex, which both public
 * functions hold while they refresh and reference the current configuration and query it.
 * fonte_fontconfig builds a pattern, applies the configuration's substitutions and then the
 * defaults, matches it, and accepts the result only when it is a TrueType file with a path.
 */
#include "platform/fontconfig.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>

namespace zavel::platform {
namespace {

std::mutex& trinco_fontconfig() {
  static std::mutex trinco;
  return trinco;
}

struct LibertarConfig {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct LibertarListaStr {
  void operator()(FcStrList* l) const { FcStrListDone(l); }
};
struct LibertarPadrao {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Config = std::unique_ptr<FcConfig, LibertarConfig>;
using Padrao = std::unique_ptr<FcPattern, LibertarPadrao>;

// The process-wide configuration, held by reference so that a rescan replacing it cannot
// free it under us. Called with the lock held.
Config configuracao_atual() {
  // Rescans only when the configured interval has passed: folders added while the program
  // runs are seen, at little cost per call.
  FcInitBringUptoDate();
  // A null result leaves the callers with nothing: an empty folder list, or no font.
  return Config(FcConfigReference(nullptr));
}

std::optional<std::string> texto(FcPattern* padrao, const char* objeto, int n) {
  FcChar8* valor = nullptr;
  // A missing value at index n, or a null string, gives none; this is what ends the family loop
  // below.
  if (FcPatternGetString(padrao, objeto, n, &valor) != FcResultMatch || !valor) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(valor));
}

}  // namespace

std::vector<std::filesystem::path> pastas_fontes_fontconfig() {
  std::lock_guard trinco(trinco_fontconfig());
  std::vector<std::filesystem::path> pastas;
  auto config = configuracao_atual();
  if (!config) return pastas;
  std::unique_ptr<FcStrList, LibertarListaStr> lista(FcConfigGetFontDirs(config.get()));
  if (lista) {
    while (FcChar8* pasta = FcStrListNext(lista.get())) {
      pastas.emplace_back(reinterpret_cast<const char*>(pasta));
    }
  }
  return pastas;
}

std::optional<FonteFontconfig> fonte_fontconfig(const std::string& familia,
                                                const std::string& estilo) {
  std::lock_guard trinco(trinco_fontconfig());
  auto config = configuracao_atual();
  if (!config) return std::nullopt;
  Padrao pedido(FcPatternCreate());
  if (!pedido) return std::nullopt;
  FcPatternAddString(pedido.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familia.c_str()));
  if (!estilo.empty()) {
    FcPatternAddString(pedido.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(estilo.c_str()));
  }
  // Asks for scalable fonts only, so a bitmap face is not preferred by the match.
  FcPatternAddBool(pedido.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(config.get(), pedido.get(), FcMatchPattern)) return std::nullopt;
  // The configuration's rules run first and the defaults fill only what they left unset, the order
  // FcFontMatch expects.
  FcDefaultSubstitute(pedido.get());
  FcResult resultado = FcResultNoMatch;
  Padrao encontrada(FcFontMatch(config.get(), pedido.get(), &resultado));
  if (!encontrada || resultado != FcResultMatch) return std::nullopt;
  // Only a TrueType program can be embedded as FontFile2.
  if (texto(encontrada.get(), FC_FONTFORMAT, 0) != "TrueType") return std::nullopt;
  auto caminho = texto(encontrada.get(), FC_FILE, 0);
  if (!caminho) return std::nullopt;
  FonteFontconfig fonte;
  fonte.caminho = *caminho;
  // Reads family values at index 0, 1, 2 and so on, up to the first index that has none; a font
  // with two family values gives both, in fontconfig's order.
  for (int i = 0; auto nome = texto(encontrada.get(), FC_FAMILY, i); ++i) {
    fonte.familias.push_back(*nome);
  }
  // A match without a style value gives an empty style instead of failing.
  fonte.estilo = texto(encontrada.get(), FC_STYLE, 0).value_or("");
  return fonte;
}

}  // namespace zavel::platform
