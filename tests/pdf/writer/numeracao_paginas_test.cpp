/*
 * Tests for page numbering. desenhar_numero_sete_segmentos writes a content stream that draws a
 * number as seven-segment strokes from a given origin and scale. carimbar_numero_pagina finds a
 * page's MediaBox, following Parent links and indirect objects, derives the origin and scale from
 * it, and appends the drawing as a new stream to the page's Contents. The error cases pin down the
 * exact text for a missing page, a bad MediaBox or bad Contents.
 */
#include "pdf/writer/numeracao_paginas.hpp"

#include <gtest/gtest.h>

#include "apoio/pdf_fixtures.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pecas_fixtures.hpp"

namespace zavel::pdf {
namespace {

using teste::pagina_de;
using teste::pdf_de_objetos;

// Parses PDF bytes into a DocumentoPdf, with a failed load reported as a test failure.
DocumentoPdf carregar(const std::string& bytes) {
  auto doc = carregar_pdf_de_bytes(bytes, "teste.pdf");
  EXPECT_TRUE(doc.ok()) << (doc ? "" : doc.erro());
  return *doc;
}

// One page with the given MediaBox text and a content stream referenced from Contents.
DocumentoPdf pagina_com_caixa(const std::string& caixa) {
  // Objects are numbered 1 to 4, so the next free object number is 5.
  return carregar(pdf_de_objetos(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox " + caixa + " /Contents 4 0 R >>",
       "<< /Length 0 >>\nstream\n\nendstream"},
      "/Root 1 0 R"));
}

// The text of the stream the numbering added: the last element of the page's Contents.
std::string numero_desenhado(QPDF& q, int pagina = 0) {
  // Reads the last element of Contents, so this relies on the page's Contents being an array after
  // stamping.
  auto conteudo = pagina_de(q, pagina).getKey("/Contents");
  auto ultimo = conteudo.getArrayItem(conteudo.getArrayNItems() - 1);
  auto dados = ultimo.getRawStreamData();
  return std::string(reinterpret_cast<const char*>(dados->getBuffer()), dados->getSize());
}

// At origin (561, 20) and scale 1, each digit is 5 wide and 10 high, and digits start 8 apart. The
// "1" uses its right column at x 566; the "2" starts at 569 and lights a, b, d, e and g. Strokes
// are 0.7 wide, black, and wrapped in q/Q.
TEST(NumeracaoPaginas, DesenhaDozeComOsTracosDeCadaAlgarismo) {
  EXPECT_EQ(desenhar_numero_sete_segmentos(12, 561, 20, 1),
            "q 0.7 w 0 0 0 RG\n"
            "566 30 m 566 25 l S\n566 25 m 566 20 l S\n"
            "569 30 m 574 30 l S\n574 30 m 574 25 l S\n569 20 m 574 20 l S\n"
            "569 25 m 569 20 l S\n569 25 m 574 25 l S\n"
            "Q\n");
}

TEST(NumeracaoPaginas, CadaAlgarismoAcendeOsSeusSegmentos) {
  // Count of strokes per digit: 6 2 5 5 4 5 6 3 7 6.
  const int tracos[] = {6, 2, 5, 5, 4, 5, 6, 3, 7, 6};
  for (std::uint32_t d = 0; d < 10; ++d) {
    const auto texto = desenhar_numero_sete_segmentos(d, 0, 0, 1);
    int n = 0;
    for (std::size_t p = 0; (p = texto.find(" l S\n", p)) != std::string::npos; ++p) ++n;
    EXPECT_EQ(n, tracos[d]) << d;
  }
  // The prefix "q 0.7 w 0 0 0 RG\n" is 17 characters long, so the first stroke, the top segment of
  // 0, starts at offset 17.
  EXPECT_EQ(desenhar_numero_sete_segmentos(0, 0, 0, 1).find("0 10 m 5 10 l S"), 17u);
}

TEST(NumeracaoPaginas, PaginaA4RecebeODozeNoCantoInferiorDireito) {
  // For A4 the origin is (561, 20) at scale 1. The single stream reference becomes a two-element
  // array, and the new stream is object 5 with only /Length in its dictionary.
  auto doc = pagina_com_caixa("[0 0 595 842]");
  ASSERT_TRUE(carimbar_numero_pagina(*doc.qpdf, 1, 12).ok());
  EXPECT_EQ(numero_desenhado(*doc.qpdf), desenhar_numero_sete_segmentos(12, 561, 20, 1));
  auto conteudo = pagina_de(*doc.qpdf, 0).getKey("/Contents");
  ASSERT_EQ(conteudo.getArrayNItems(), 2);
  EXPECT_EQ(conteudo.getArrayItem(0).getObjGen(), QPDFObjGen(4, 0));
  auto novo = conteudo.getArrayItem(1);
  EXPECT_EQ(novo.getObjectID(), 5);  // the next free number
  EXPECT_EQ(novo.getDict().getKeys(), std::set<std::string>{"/Length"});
}

struct CasoEscala {
  std::string caixa;
  std::uint32_t numero;
  std::string primeiro_traco;
};

class EscalaNumeracao : public testing::TestWithParam<CasoEscala> {};

TEST_P(EscalaNumeracao, OrigemEEscalaVemDaMediaBox) {
  auto doc = pagina_com_caixa(GetParam().caixa);
  ASSERT_TRUE(carimbar_numero_pagina(*doc.qpdf, 1, GetParam().numero).ok());
  const auto texto = numero_desenhado(*doc.qpdf);
  // Takes the first stroke, which runs from the end of the 17-character prefix to its newline.
  const auto linha = texto.substr(17, texto.find('\n', 17) - 17);
  EXPECT_EQ(linha, GetParam().primeiro_traco);
}

// The origin lies 34 scaled units left of the right edge and 20 above the bottom edge. For Letter
// that gives 612 − 34 × 1.0285715 ≈ 577.02856. For [10 20 605 862] it gives 605 − 34 = 571 and 20
// + 20 = 40. Near 2^31, floats are 128 apart, so the offsets to the left vanish and both ends of
// the stroke print as the edge.
INSTANTIATE_TEST_SUITE_P(
    Casos, EscalaNumeracao,
    testing::Values(
        // Letter: scale 1.0285715, origin (577.02856, 20.57143).
        CasoEscala{"[0 0 612 792]", 3, "577.02856 30.857145 m 582.17145 30.857145 l S"},
        // 100 x 100: scale raised to 0.5, origin (83, 10); digit 1 starts with B.
        CasoEscala{"[0 0 100 100]", 1, "85.5 15 m 85.5 12.5 l S"},
        // 2000 x 3000: scale lowered to 2.5, origin (1915, 50).
        CasoEscala{"[0 0 2000 3000]", 7, "1915 75 m 1927.5 75 l S"},
        // Not at the origin: scale 1, origin (571, 40).
        CasoEscala{"[10 20 605 862]", 7, "571 50 m 576 50 l S"},
        CasoEscala{"[0.0 0 595.0 842]", 7, "561 30 m 566 30 l S"},
        // The right edge at the largest float below 2^31: every stroke still a PDF number.
        CasoEscala{"[0 0 2147483520.0 842]", 7, "2147483520 42.45378 m 2147483520 42.45378 l S"}));

TEST(NumeracaoPaginas, CincoAlgarismosPassamDaMargemDireita) {
  const auto texto = desenhar_numero_sete_segmentos(10000, 561, 20, 1);
  // Fifth digit (0) starts 34 - 32 = 2 left of the edge (595) and ends 3 right of it.
  EXPECT_NE(texto.find("593 30 m 598 30 l S"), std::string::npos);
  // Four digits end at 561 + 3 × 8 + 5 = 590.
  const auto quatro = desenhar_numero_sete_segmentos(8888, 561, 20, 1);
  EXPECT_NE(quatro.find("585 30 m 590 30 l S"), std::string::npos);  // 5 short of 595
}

TEST(NumeracaoPaginas, MediaBoxHerdadaDoNoDaArvore) {
  // The MediaBox sits only on the Pages node and is reached through Parent. Contents is already an
  // array, so it grows to two items.
  auto doc = carregar(pdf_de_objetos(
      {"<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 "
       "/MediaBox [0 0 595 842] >>",
       "<< /Type /Page /Parent 2 0 R /Contents [4 0 R] >>", "<< /Length 0 >>\nstream\n\nendstream"},
      "/Root 1 0 R"));
  ASSERT_TRUE(carimbar_numero_pagina(*doc.qpdf, 1, 12).ok());
  EXPECT_EQ(numero_desenhado(*doc.qpdf), desenhar_numero_sete_segmentos(12, 561, 20, 1));
  EXPECT_EQ(pagina_de(*doc.qpdf, 0).getKey("/Contents").getArrayNItems(), 2);
}

TEST(NumeracaoPaginas, MediaBoxIndiretaESeguida) {
  // The MediaBox is object 5, resolved like a direct array.
  auto doc = carregar(pdf_de_objetos(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox 5 0 R "
       "/Contents 4 0 R >>",
       "<< /Length 0 >>\nstream\n\nendstream", "[0 0 595 842]"},
      "/Root 1 0 R"));
  ASSERT_TRUE(carimbar_numero_pagina(*doc.qpdf, 1, 12).ok());
  EXPECT_EQ(numero_desenhado(*doc.qpdf), desenhar_numero_sete_segmentos(12, 561, 20, 1));
}

TEST(NumeracaoPaginas, ConteudoIndiretoEmListaNaoFicaDentroDeOutraLista) {
  // Contents refers to array object 5, which other pages could share. The page gets a new array
  // holding the old stream and the new one, and object 5 keeps its single item.
  auto doc = carregar(pdf_de_objetos(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
       "/Contents 5 0 R >>",
       "<< /Length 0 >>\nstream\n\nendstream", "[4 0 R]"},
      "/Root 1 0 R"));
  ASSERT_TRUE(carimbar_numero_pagina(*doc.qpdf, 1, 1).ok());
  auto conteudo = pagina_de(*doc.qpdf, 0).getKey("/Contents");
  ASSERT_EQ(conteudo.getArrayNItems(), 2);
  EXPECT_EQ(conteudo.getArrayItem(0).getObjGen(), QPDFObjGen(4, 0));
  EXPECT_TRUE(conteudo.getArrayItem(1).isStream());
  EXPECT_EQ(doc.qpdf->getObjectByID(5, 0).getArrayNItems(), 1);  // the shared array unchanged
}

struct CasoErro {
  std::vector<std::string> objetos;
  std::uint32_t pagina;
  std::string erro;
};

class ErrosNumeracao : public testing::TestWithParam<CasoErro> {};

// Every case stamps the number 5, so only the document and the page number vary.
TEST_P(ErrosNumeracao, TextoDoErro) {
  auto doc = carregar(pdf_de_objetos(GetParam().objetos, "/Root 1 0 R"));
  auto r = carimbar_numero_pagina(*doc.qpdf, GetParam().pagina, 5);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), GetParam().erro);
}

const std::string kCatalogo = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string kRaiz = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const std::string kStream = "<< /Length 0 >>\nstream\n\nendstream";

// Pages are numbered from 1. A MediaBox that is not an array, or that holds a non-number, gives
// qpdf's type text. Coordinates at or beyond 2^31, or beyond the float range, are refused. A
// missing Contents, or a number in its place, is refused. A Parent loop ends the search, and a
// Parent that is an array gives qpdf's type error.
INSTANTIATE_TEST_SUITE_P(
    Casos, ErrosNumeracao,
    testing::Values(
        CasoErro{{kCatalogo, kRaiz, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"},
                 2,
                 "A página 2 não existe no PDF final"},
        CasoErro{{kCatalogo, kRaiz, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"},
                 0,
                 "A página 0 não existe no PDF final"},
        CasoErro{{kCatalogo, kRaiz, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", kStream},
                 1,
                 "MediaBox ausente na página 1"},
        CasoErro{{kCatalogo, kRaiz, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595] >>"},
                 1,
                 "MediaBox inválida na página 1"},
        CasoErro{{kCatalogo, kRaiz, "<< /Type /Page /Parent 2 0 R /MediaBox /A4 >>"},
                 1,
                 "operation for array attempted on object of type name"},
        CasoErro{{kCatalogo, kRaiz, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 (x) 842] >>"},
                 1,
                 "operation for number attempted on object of type string"},
        // Strokes at or beyond 2^31 points: integers that readers refuse, in the stream.
        CasoErro{{kCatalogo, kRaiz,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2147483648.0 842] /Contents 4 0 R "
                  ">>",
                  kStream},
                 1,
                 "MediaBox inválida na página 1"},
        CasoErro{{kCatalogo, kRaiz,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 -3000000000 595 842] /Contents 4 0 "
                  "R >>",
                  kStream},
                 1,
                 "MediaBox inválida na página 1"},
        CasoErro{{kCatalogo, kRaiz,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 "
                  "300000000000000000000000000000000000000.0 842] /Contents 4 0 R >>",
                  kStream},
                 1,
                 "MediaBox inválida na página 1"},
        CasoErro{{kCatalogo, kRaiz, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"},
                 1,
                 "A página 1 não tem Contents válido"},
        CasoErro{{kCatalogo, kRaiz,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 7 >>"},
                 1,
                 "A página 1 não tem Contents válido"},
        // A Parent chain that loops back without a MediaBox ends the search.
        CasoErro{{kCatalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 4 0 R >>",
                  "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>",
                  "<< /Type /Pages /Parent 2 0 R >>", kStream},
                 1,
                 "MediaBox ausente na página 1"},
        CasoErro{
            {kCatalogo, kRaiz, "<< /Type /Page /Parent 4 0 R /Contents 5 0 R >>", "[1 2]", kStream},
            1,
            "operation for dictionary attempted on object of type array"}));

TEST(NumeracaoPaginas, PaginaSemContentsFicaComOStreamNovoSemReferencia) {
  auto doc = carregar(
      pdf_de_objetos({kCatalogo, kRaiz, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"},
                     "/Root 1 0 R"));
  const auto antes = doc.qpdf->getObjectCount();
  EXPECT_FALSE(carimbar_numero_pagina(*doc.qpdf, 1, 1).ok());
  // The new stream is created before Contents is checked, so after the failure it stays in the
  // document as one more object that nothing refers to.
  EXPECT_EQ(doc.qpdf->getObjectCount(), antes + 1);
}

}  // namespace
}  // namespace zavel::pdf
