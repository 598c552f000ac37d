/*
 * Checks the path helpers against tables of cases. mesmo_caminho compares paths part by part:
 * backslashes count as separators, and doubled slashes, a trailing slash and "." parts are
 * ignored, while case, ".." and relative-versus-absolute still matter. pasta_do_caminho and
 * nome_do_caminho split a path into its folder and its last part.
 */
#include "pdf_export/caminhos_exportacao.hpp"

#include <gtest/gtest.h>

namespace zavel::pdf_export {
namespace {

TEST(CaminhosExportacao, ComparacaoComponenteAComponente) {
  struct Caso {
    const char* a;
    const char* b;
    bool igual;
  };
  const Caso casos[] = {
      {"C:\\saida\\a.pdf", "C:/saida/a.pdf", true},
      {"/tmp/x//a.pdf", "/tmp/x/a.pdf", true},
      {"/tmp/x/a.pdf/", "/tmp/x/a.pdf", true},
      {"/tmp/./x/a.pdf", "/tmp/x/a.pdf", true},
      {"./a.pdf", "a.pdf", false},
      {"/a.pdf", "a.pdf", false},
      {"/tmp/X/a.pdf", "/tmp/x/a.pdf", false},
      {"/tmp/x/../a.pdf", "/tmp/a.pdf", false},
  };
  for (const auto& c : casos) EXPECT_EQ(mesmo_caminho(c.a, c.b), c.igual) << c.a << " | " << c.b;
}

TEST(CaminhosExportacao, PastaENome) {
  // The trailing separator goes first, so "pasta/sub/" gives folder "pasta" and name "sub". A bare
  // name has no folder, and the root alone gives neither folder nor name.
  const std::tuple<const char*, std::optional<std::string>, std::string> casos[] = {
      {"a.pdf", std::nullopt, "a.pdf"},
      {"/a.pdf", "/", "a.pdf"},
      {"pasta\\sub/a.pdf", "pasta\\sub", "a.pdf"},
      {"pasta//a.pdf", "pasta", "a.pdf"},
      {"pasta/sub/", "pasta", "sub"},
      {"/", std::nullopt, ""},
  };
  for (const auto& [caminho, pasta, nome] : casos) {
    EXPECT_EQ(pasta_do_caminho(caminho), pasta) << caminho;
    EXPECT_EQ(nome_do_caminho(caminho), nome) << caminho;
  }
}

}  // namespace
}  // namespace zavel::pdf_export
