/*
 * Tests the file and folder pickers against a fake that stands in for the native dialogs. The fake
 * records each filter it is asked for, counts folder requests and answers with a preset choice.
 */
#include "shell/comandos/seletores.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zavel::shell {
namespace {

// Fake pair of native dialogs: `pedidos` holds each file filter requested, `pastas` counts folder
// dialogs, and both return `escolha`.
struct Dialogos {
  std::vector<FiltroFicheiros> pedidos;
  int pastas = 0;
  // Left empty, it answers as a cancelled dialog.
  std::optional<std::string> escolha;
  SeletoresNativos seletores() {
    return {[this](const FiltroFicheiros& f) -> Resultado<std::optional<std::string>> {
              pedidos.push_back(f);
              return escolha;
            },
            [this]() -> Resultado<std::optional<std::string>> {
              ++pastas;
              return escolha;
            }};
  }
};

TEST(EscolherFicheiro, SemExtensaoNaoAbreDialogo) {
  // Extensions made only of dots leave nothing to filter on, so the answer is empty and no dialog
  // is opened.
  for (const char* extensao : {"", ".", "..."}) {
    Dialogos d;
    d.escolha = "/x";
    auto r = escolher_ficheiro(extensao, d.seletores());
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->has_value()) << extensao;
    EXPECT_TRUE(d.pedidos.empty()) << extensao;
  }
}

TEST(EscolherFicheiro, UmFiltroSoDaExtensaoEmQualquerCaixa) {
  struct Caso {
    const char* extensao;
    const char* padrao;
  };
  // Leading dots are dropped. Each letter becomes a two-case bracket and each glob character is
  // bracketed alone. Digits, dots and "ç" stay as they are.
  for (const auto& c : {Caso{"pdf", "*.[pP][dD][fF]"}, Caso{".pdf", "*.[pP][dD][fF]"},
                        Caso{"..tar.gz", "*.[tT][aA][rR].[gG][zZ]"}, Caso{"Mp3", "*.[mM][pP]3"},
                        Caso{"a*?[", "*.[aA][*][?][[]"}, Caso{"ç", "*.ç"}}) {
    Dialogos d;
    d.escolha = "/home/u/doc.pdf";
    auto r = escolher_ficheiro(c.extensao, d.seletores());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(**r, "/home/u/doc.pdf");
    ASSERT_EQ(d.pedidos.size(), 1u);
    EXPECT_EQ(d.pedidos[0].nome, "Ficheiros zavel");
    EXPECT_EQ(d.pedidos[0].padrao, c.padrao) << c.extensao;
  }
}

// A cancel still counts as one folder dialog and gives an empty answer, not an error.
TEST(EscolherPasta, CanceladoEhNenhum) {
  Dialogos d;
  auto r = escolher_pasta(d.seletores());
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->has_value());
  EXPECT_EQ(d.pastas, 1);
}

}  // namespace
}  // namespace zavel::shell
