/*
 * Checks how a file name is split into stem and extension and how an extension is matched, using
 * tables of names whose expected results pin down each edge case.
 */
#include "platform/caminhos.hpp"

#include <gtest/gtest.h>

namespace zavel::platform {
namespace {

TEST(SepararExtensao, NoUltimoPontoQueNaoComecaONome) {
  const struct {
    std::string_view nome, radical;
    // No extension (nullopt) differs from an empty one: "fim." gives "", while "sem", ".fontes"
    // and "" give none, and "..pdf" splits at the last dot, leaving "." as the stem.
    std::optional<std::string_view> extensao;
  } casos[] = {
      {"peca.pdf", "peca", "pdf"},  {"a.b.PDF", "a.b", "PDF"},
      {"sem", "sem", std::nullopt}, {".fontes", ".fontes", std::nullopt},
      {"..pdf", ".", "pdf"},        {"fim.", "fim", ""},
      {"", "", std::nullopt},
  };
  for (const auto& c : casos) {
    const auto partes = separar_extensao(c.nome);
    EXPECT_EQ(partes.radical, c.radical) << c.nome;
    EXPECT_EQ(partes.extensao, c.extensao) << c.nome;
  }
}

TEST(TemExtensao, LetrasSemContarMaiusculasEComprimentoExato) {
  EXPECT_TRUE(tem_extensao("a.PdF", "pdf"));
  EXPECT_TRUE(tem_extensao("a.ttf", "ttf"));
  // The literal is split in two so the hex escape ends before the final f, which would otherwise
  // be read as one more hex digit.
  for (std::string_view nome : {"a.pdfx", "a.pd", "pdf", ".pdf", "a.pdf.txt",
                                "a.p\xc3\xb3"
                                "f"}) {
    EXPECT_FALSE(tem_extensao(nome, "pdf")) << nome;
  }
}

}  // namespace
}  // namespace zavel::platform
