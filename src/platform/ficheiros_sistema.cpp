/*
 * Builds candidate lists of a TrueType font and an sRGB profile per platform, with a Windows path
 * first when WINDIR is set, picks the first that exists, and reads either the caller's path or
 * that pick.
 */
#include "platform/ficheiros_sistema.hpp"

#include <cstdlib>
#include <system_error>

#include "platform/ficheiros.hpp"

namespace zavel::platform {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> com_windows(const char* relativo, std::vector<fs::path> outros) {
  std::vector<fs::path> lista;
  // The WINDIR entry goes ahead of the fixed paths, so when it exists it is chosen over them.
  if (const char* windir = std::getenv("WINDIR")) lista.push_back(fs::path(windir) / relativo);
  lista.insert(lista.end(), outros.begin(), outros.end());
  return lista;
}

}  // namespace

std::vector<fs::path> FONTES_TTF_SISTEMA() {
  return com_windows("Fonts/arial.ttf", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                         "/System/Library/Fonts/Supplemental/Arial.ttf"});
}

std::vector<fs::path> PERFIS_SRGB_SISTEMA() {
  return com_windows("System32/spool/drivers/color/sRGB Color Space Profile.icm",
                     {"/usr/share/color/icc/colord/sRGB.icc",
                      "/System/Library/ColorSync/Profiles/sRGB Profile.icc"});
}

std::optional<fs::path> primeiro_existente(const std::vector<fs::path>& candidatos) {
  for (const auto& candidato : candidatos) {
    // symlink_status reports a link as a link, so it is skipped; a missing path sets the error
    // code and gives a status that is not a regular file, so it is skipped too, without throwing.
    std::error_code erro;
    if (fs::is_regular_file(fs::symlink_status(candidato, erro))) return candidato;
  }
  return std::nullopt;
}

Resultado<std::string> ler_indicado_ou_do_sistema(const std::optional<std::string>& indicado,
                                                  const std::vector<fs::path>& candidatos,
                                                  const std::string& nenhum,
                                                  const std::string& erro_leitura) {
  fs::path caminho;
  // A path given by the caller is not checked here: if it cannot be read, the failure is
  // erro_leitura followed by the system's text, and the candidates are never tried.
  if (indicado) {
    caminho = *indicado;
  } else if (auto sistema = primeiro_existente(candidatos)) {
    caminho = *sistema;
  } else {
    return falha(nenhum);
  }
  auto bytes = ler_ficheiro_inteiro(caminho);
  if (!bytes) return falha(erro_leitura + bytes.erro());
  return bytes;
}

}  // namespace zavel::platform
