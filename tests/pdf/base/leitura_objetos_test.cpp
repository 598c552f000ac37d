/*
 * Checks ler_retangulo case by case: each row parses a PDF value, with a reference spliced in
 * where needed, and expects either the four coordinates of a Retangulo or a NaoRetangulo carrying
 * the kind of fault and the object blamed for it.
 */
#include "pdf/base/leitura_objetos.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace zavel::pdf {
namespace {

// "%REF%" stands for a reference to the integer 600.
struct CasoRetangulo {
  const char* valor;
  // Whether ler_retangulo may resolve an indirect item; the same "%REF%" value succeeds with
  // seguir and fails with recusar.
  ItensIndiretos itens;
  std::optional<Retangulo> esperado;  // or the fault below
  // Checked only when esperado is empty.
  DefeitoRetangulo defeito;
  // Compared with unparse() of the reported object after "%REF%" is replaced, so it carries qpdf's
  // spacing, as in "[ 0 0 1 ]".
  const char* objeto_em_falta;  // as unparsed
};

TEST(LeituraObjetos, RetanguloDeQuatroNumerosOuOPorqueDeNaoSer) {
  using enum DefeitoRetangulo;
  const auto seguir = ItensIndiretos::seguir;
  const auto recusar = ItensIndiretos::recusar;
  const CasoRetangulo casos[] = {
      {"[0 0 595 842]", recusar, Retangulo{0, 0, 595, 842}, {}, ""},
      // Not reordered; integers beyond a float's precision stay exact.
      {"[10 20 -5 16777217]", recusar, Retangulo{10, 20, -5, 16777217}, {}, ""},
      // Reals as the document model reads them: once, to single precision.
      {"[0 0 595.3 841.89]", recusar, Retangulo{0, 0, 595.3f, 841.89f}, {}, ""},
      {"[0 0 %REF% 842]", seguir, Retangulo{0, 0, 600, 842}, {}, ""},
      {"[0 0 %REF% 842]", recusar, std::nullopt, item_nao_numerico, "%REF%"},
      {"[0 0 (a) 842]", seguir, std::nullopt, item_nao_numerico, "(a)"},
      {"[0 0 1]", seguir, std::nullopt, sem_quatro_itens, "[ 0 0 1 ]"},
      {"[0 0 595 842 1]", seguir, std::nullopt, sem_quatro_itens, "[ 0 0 595 842 1 ]"},
      {"<< /A 1 >>", seguir, std::nullopt, nao_e_lista, "<< /A 1 >>"},
  };
  QPDF q;
  q.emptyPDF();
  // Taken from qpdf's own unparse, so the cases do not depend on the object number the integer
  // receives.
  const std::string ref = q.makeIndirectObject(QPDFObjectHandle::newInteger(600)).unparse();
  const auto com_ref = [&](std::string texto) {
    // Only the first occurrence is replaced; 5 is the length of "%REF%".
    if (const auto p = texto.find("%REF%"); p != std::string::npos) texto.replace(p, 5, ref);
    return texto;
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    // Parsed against q so that the reference resolves to the integer 600 made above.
    const auto lido = ler_retangulo(QPDFObjectHandle::parse(&q, com_ref(c.valor)), c.itens);
    if (c.esperado) {
      ASSERT_TRUE(std::holds_alternative<Retangulo>(lido));
      const auto& r = std::get<Retangulo>(lido);
      EXPECT_EQ(r.x1, c.esperado->x1);
      EXPECT_EQ(r.y1, c.esperado->y1);
      EXPECT_EQ(r.x2, c.esperado->x2);
      EXPECT_EQ(r.y2, c.esperado->y2);
    } else {
      ASSERT_TRUE(std::holds_alternative<NaoRetangulo>(lido));
      auto falta = std::get<NaoRetangulo>(lido);
      EXPECT_EQ(falta.defeito, c.defeito);
      // As the rows show, a non-numeric item is reported alone, while a wrong count or a non-array
      // reports the whole value.
      EXPECT_EQ(falta.objeto.unparse(), com_ref(c.objeto_em_falta));
    }
  }
}

}  // namespace
}  // namespace zavel::pdf
