/*
 * Tests the single steps of stamping a page. caixa_visivel_pagina reads a page's visible box and
 * rotation, inherited ones included, and mapear_ponto_exibido turns displayed points into page
 * space. The stamp text is encoded to Windows-1252 and escaped for PDF strings. colocar_carimbo
 * places the stamp within a 10 mm margin by alignment and anchor, and conteudo_carimbo writes the
 * operators that draw it. deixa_estado_inicial decides whether a page drawing leaves the graphics
 * state as it found it. The helpers build requests and cut the cm line out of the drawing, so each
 * number can be checked on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "apoio/pdf_fixtures.hpp"
#include "comum/numeros.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf_export/caixa_visivel.hpp"
#include "pdf_export/colocacao_carimbo.hpp"
#include "pdf_export/estado_conteudo.hpp"
#include "pdf_export/texto_carimbo.hpp"

namespace zavel::pdf_export {
namespace {

CaixaVisivel caixa(double x1, double y1, double x2, double y2, int r) {
  return {x1, y1, x2, y2, r};
}

// Fills only the placement fields of a stamp request; every other Carimbo field keeps its default.
Carimbo pedido(std::string texto, double x, double y, std::string alinhamento,
               std::optional<std::string> ancora = std::nullopt, double tamanho = 10) {
  Carimbo c;
  c.texto = std::move(texto);
  c.xMm = x;
  c.yMm = y;
  c.tamanhoPt = tamanho;
  c.alinhamento = std::move(alinhamento);
  c.ancora = std::move(ancora);
  return c;
}

// Relies on the drawing starting with "q " when a matrix is written. substr(2, fim + 1) drops that
// "q " and keeps everything up to and including "cm". A drawing without " cm " gives "", as for an
// unrotated box at the origin.
std::string linha_matriz(const CaixaVisivel& c) {
  auto col = colocar_carimbo(c, pedido("x", 20, 20, "left"), FONTE_CARIMBO_HELVETICA);
  EXPECT_TRUE(col.ok());
  const auto s = conteudo_carimbo(c, *col, pedido("x", 20, 20, "left"), "/F");
  const auto fim = s.find(" cm ");
  return fim == std::string::npos ? "" : s.substr(2, fim + 3 - 2);
}

TEST(CaixaVisivel, RotacaoECaixaDaPagina) {
  struct Caso {
    std::string pagina;
    std::string erro;
    CaixaVisivel esperada;
  };
  // The rotation is brought into 0..359 (-90 gives 270, 450 gives 90). A real number such as 90.0
  // reads as 0, and 45 is kept as it is. CropBox wins over MediaBox, and corners are kept in the
  // order given. Coordinates pass through single precision, so 595.28 becomes 595.280029296875. A
  // malformed CropBox is also reported as "MediaBox inválida".
  const Caso casos[] = {
      {"<< /MediaBox [0 0 595 842] /Rotate 90 >>", "", caixa(0, 0, 595, 842, 90)},
      {"<< /MediaBox [0 0 595 842] /Rotate -90 >>", "", caixa(0, 0, 595, 842, 270)},
      {"<< /MediaBox [0 0 595 842] /Rotate 450 >>", "", caixa(0, 0, 595, 842, 90)},
      {"<< /MediaBox [0 0 595 842] /Rotate 90.0 >>", "", caixa(0, 0, 595, 842, 0)},
      {"<< /MediaBox [0 0 595 842] /Rotate 45 >>", "", caixa(0, 0, 595, 842, 45)},
      {"<< /MediaBox [0 0 595 842] /CropBox [10 10 585 832] >>", "", caixa(10, 10, 585, 832, 0)},
      {"<< /MediaBox [0 0 595.28 841.89] >>", "",
       caixa(0, 0, 595.280029296875, 841.8900146484375, 0)},
      {"<< /MediaBox [595 842 0 0] >>", "", caixa(595, 842, 0, 0, 0)},
      {"<< /MediaBox 5 0 R >>", "", caixa(0, 0, 100, 200, 0)},
      {"<< /CropBox [0 0 1] /MediaBox [0 0 595 842] >>", "MediaBox inválida", {}},
      {"<< /MediaBox [0 0 595 842 1] >>", "MediaBox inválida", {}},
      {"<< /MediaBox [0 0 (a) 842] >>", "Coordenada numérica inválida no PDF", {}},
      {"<< /MediaBox [0 0 5 0 R 842] >>", "Coordenada numérica inválida no PDF", {}},
      {"<< /Type /Page >>", "dictionary has no key /MediaBox", {}},
      {"<< /MediaBox 9 0 R >>", "dictionary has no key /MediaBox", {}},
      {"<< /MediaBox 6 0 R >>", "operation for array attempted on object of type integer", {}},
      {"[1 2 3 4]", "operation for dictionary attempted on object of type array", {}},
      // Box and rotation read through the page's ancestors.
      {"<< /Parent 2 0 R >>", "", caixa(0, 0, 300, 400, 180)},
      {"<< /Parent 2 0 R /Rotate 0 /CropBox [1 1 9 9] >>", "", caixa(1, 1, 9, 9, 0)},
      {"<< /Parent 6 0 R >>", "operation for dictionary attempted on object of type integer", {}},
  };
  for (const auto& c : casos) {
    // Object 1 is the catalog. Object 2 is a Pages node with a box and a rotation for pages to
    // inherit. Object 3 is an integer and object 4 is the page under test. Object 5 is a box, for
    // indirect references, and object 6 is the integer 7. So "5 0 R" resolves to a box, "6 0 R" to
    // a non-array, and the absent object 9 reads as a missing key.
    auto doc =
        pdf::carregar_pdf_de_bytes(teste::pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R >>",
                                                          "<< /Type /Pages /Kids [] /Count 0 "
                                                          "/MediaBox [0 0 300 400] /Rotate 180 >>",
                                                          "1", c.pagina, "[0 0 100 200]", "7"},
                                                         "/Root 1 0 R"),
                                   "caixa");
    ASSERT_TRUE(doc.ok()) << doc.erro();
    auto r = caixa_visivel_pagina(*doc->qpdf, QPDFObjGen(4, 0));
    if (!c.erro.empty()) {
      ASSERT_FALSE(r.ok()) << c.pagina;
      EXPECT_EQ(r.erro(), c.erro) << c.pagina;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.pagina << ": " << r.erro();
    EXPECT_EQ(r->x1, c.esperada.x1) << c.pagina;
    EXPECT_EQ(r->y1, c.esperada.y1) << c.pagina;
    EXPECT_EQ(r->x2, c.esperada.x2) << c.pagina;
    EXPECT_EQ(r->y2, c.esperada.y2) << c.pagina;
    EXPECT_EQ(r->rotacao, c.esperada.rotacao) << c.pagina;
  }
}

// resolver_dicionario gives a direct copy of a dictionary: a key added to the copy does not reach
// object 2. An integer is rejected with its own text, and the array object 3 is rejected too.
TEST(CaixaVisivel, ResolverDicionarioDevolveUmaCopia) {
  auto doc = pdf::carregar_pdf_de_bytes(
      teste::pdf_de_objetos({"<< /Type /Catalog >>", "<< /A 1 >>", "[1]"}, "/Root 1 0 R"), "d");
  ASSERT_TRUE(doc.ok());
  QPDF& q = *doc->qpdf;
  auto copia = resolver_dicionario(q, q.getObjectByID(2, 0));
  ASSERT_TRUE(copia.ok());
  copia->replaceKey("/B", QPDFObjectHandle::newInteger(2));
  EXPECT_FALSE(q.getObjectByID(2, 0).hasKey("/B"));
  EXPECT_FALSE(copia->isIndirect());
  EXPECT_EQ(resolver_dicionario(q, QPDFObjectHandle::newInteger(3)).erro(),
            "Era esperado um dicionário PDF");
  EXPECT_FALSE(resolver_dicionario(q, q.getObjectByID(3, 0)).ok());
}

// The box [10 10 585 832] is 575 wide and 822 high. At 0 the point is (10+1, 10+2). At 90 it is
// (585-2, 10+1), at 180 it is (585-1, 832-2) and at 270 it is (10+2, 832-1). A rotation that is no
// multiple of 90, such as 45, maps like 0.
TEST(CaixaVisivel, MapeamentoPelaRotacao) {
  // The point (1, 2) from the displayed lower-left corner of the box [10 10 585 832].
  const struct {
    int r;
    double x, y;
  } casos[] = {{0, 11, 12}, {45, 11, 12}, {90, 583, 11}, {180, 584, 830}, {270, 12, 831}};
  for (const auto& c : casos) {
    const auto p = mapear_ponto_exibido(caixa(10, 10, 585, 832, c.r), 1, 2);
    EXPECT_EQ(p.x, c.x) << c.r;
    EXPECT_EQ(p.y, c.y) << c.r;
  }
}

// Dashes encode to '-' and characters outside the code page encode to '?'. Codes with no character
// decode to '?', and so do 0x96 and 0x97, so a dash does not survive a round trip. When escaping,
// parentheses and backslashes get a backslash and bytes above ASCII become octal: á is 0xE1,
// written \341.
TEST(TextoCarimbo, CodificacaoEEscape) {
  EXPECT_EQ(codificar_windows_1252(U'A'), 'A');
  EXPECT_EQ(codificar_windows_1252(U'\u20AC'), 0x80);
  EXPECT_EQ(codificar_windows_1252(U'\u2013'), '-');
  EXPECT_EQ(codificar_windows_1252(U'\u2014'), '-');
  EXPECT_EQ(codificar_windows_1252(U'\u0178'), 0x9F);
  EXPECT_EQ(codificar_windows_1252(U'\x7F'), '?');
  EXPECT_EQ(codificar_windows_1252(U'\n'), '?');
  EXPECT_EQ(codificar_windows_1252(U'\u6F22'), '?');
  EXPECT_EQ(descodificar_windows_1252(0x80), U'\u20AC');
  for (std::uint8_t semCaracter : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x96, 0x97}) {
    EXPECT_EQ(descodificar_windows_1252(semCaracter), U'?') << +semCaracter;
  }
  std::string escapado;
  for (unsigned char b : texto_windows_1252("(á)\\ – 漢")) escapado += escapar_texto_pdf(b);
  EXPECT_EQ(escapado, "\\(\\341\\)\\\\ - ?");
}

// A quarter turn puts the displayed origin at (x2, y1), a half turn at (x2, y2) and three quarters
// at (x1, y2). A shifted box with no rotation still gets a translation. A 45 rotation gets an
// identity matrix at the origin, while 0 at the origin gets no matrix line.
TEST(ColocacaoCarimbo, LinhaDaMatrizPorRotacaoEOrigem) {
  EXPECT_EQ(linha_matriz(caixa(0, 0, 595, 842, 0)), "");
  EXPECT_EQ(linha_matriz(caixa(0, 0, 595, 842, 90)), "0 1 -1 0 595 0 cm");
  EXPECT_EQ(linha_matriz(caixa(0, 0, 595, 842, 45)), "1 0 0 1 0 0 cm");
  EXPECT_EQ(linha_matriz(caixa(10, 10, 585, 832, 0)), "1 0 0 1 10 10 cm");
  EXPECT_EQ(linha_matriz(caixa(10, 10, 585, 832, 180)), "-1 0 0 -1 585 832 cm");
  EXPECT_EQ(linha_matriz(caixa(10, 10, 585, 832, 90)), "0 1 -1 0 585 10 cm");
  EXPECT_EQ(linha_matriz(caixa(10, 10, 585, 832, 270)), "0 -1 1 0 10 832 cm");
}

TEST(ColocacaoCarimbo, ConteudoCompleto) {
  const auto c = caixa(0, 0, 595.2755905511812, 841.8897637795276, 0);
  const auto p = pedido("Doc (1)", 20, 30, "esquerda", std::nullopt, 12);
  auto col = colocar_carimbo(c, p, FONTE_CARIMBO_HELVETICA);
  ASSERT_TRUE(col.ok());
  // D o c ( 1 ) at 556, the space at 278.
  const double largura = col->largura_pt;
  EXPECT_DOUBLE_EQ(largura, 3614 * 12 / 1000.0);
  EXPECT_DOUBLE_EQ(col->px, 20 * PT_POR_MM);
  EXPECT_DOUBLE_EQ(col->py, 30 * PT_POR_MM);
  // Numbers to a hundredth of a point, the box's edges to a tenth moved outwards; white and
  // black in DeviceGray. Drawn last, the stamp
  // needs q/Q only to undo its matrix.
  const std::string desenho =
      "1 g 51 79.3 54.8 23.5 re f 0 g BT /F 12 Tf 56.69 85.04 Td (Doc \\(1\\)) Tj ET";
  // Box edges: 2 mm is 5.669 pt on each side. Left is 56.693 - 5.669 = 51.02, rounded down to 51.
  // Bottom is 85.039 - 5.669 = 79.37, rounded down to 79.3. Right is 56.693 + 43.368 + 5.669 =
  // 105.73, rounded up to 105.8, so the width is 54.8. Top is 85.039 + 12 + 5.669 = 102.71,
  // rounded up to 102.8, so the height is 23.5. The height counts the font size, not the ascent.
  EXPECT_EQ(conteudo_carimbo(c, *col, p, "/F"), desenho + "\n");
  const auto deitada = caixa(0, 0, 595.2755905511812, 841.8897637795276, 90);
  auto col_deitada = colocar_carimbo(deitada, p, FONTE_CARIMBO_HELVETICA);
  ASSERT_TRUE(col_deitada.ok());
  // The quarter-turned A4 page is 841.89 pt wide as displayed, so the placement and the drawing
  // stay the same; only the matrix and its q/Q wrap are added.
  EXPECT_EQ(conteudo_carimbo(deitada, *col_deitada, p, "/F"),
            "q 0 1 -1 0 595.28 0 cm " + desenho + " Q\n");
}

TEST(ColocacaoCarimbo, NumerosDoDesenhoACentesimosDePonto) {
  struct Caso {
    CaixaVisivel caixa;
    const char* matriz;
  };
  // Zeros at the end are trimmed ("5.5", "-72"), and a value that rounds to zero prints as "0".
  // Large values are written in full, never in exponent form.
  const Caso casos[] = {
      {caixa(0.123456, 5.5, 595, 842, 0), "1 0 0 1 0.12 5.5 cm"},
      // No negative zero where rounding reaches 0.
      {caixa(-0.00001, 10, 595, 842, 0), "1 0 0 1 0 10 cm"},
      {caixa(-72.00004, -10.25, 595, 842, 0), "1 0 0 1 -72 -10.25 cm"},
      {caixa(0, 0, 595.2755905511812, 841.8897637795276, 180), "-1 0 0 -1 595.28 841.89 cm"},
      {caixa(1e12, 0, 1e12 + 600, 842, 0), "1 0 0 1 1000000000000 0 cm"},
  };
  for (const auto& c : casos) EXPECT_EQ(linha_matriz(c.caixa), c.matriz);
}

TEST(ColocacaoCarimbo, TextoVazioDesenhaSoACaixaBranca) {
  const auto c = caixa(0, 0, 595, 842, 0);
  const auto p = pedido("", 20, 30, "left");
  auto col = colocar_carimbo(c, p, FONTE_CARIMBO_HELVETICA);
  ASSERT_TRUE(col.ok());
  const auto s = conteudo_carimbo(c, *col, p, "/F");
  // A zero-width text still gets 2 mm on each side. The width is 62.36 rounded up to 62.4, minus
  // 51.0, which gives 11.4. The height is 100.71 rounded up to 100.8, minus 79.3, which gives
  // 21.5. An empty "() Tj" is still written.
  EXPECT_NE(s.find(" 11.4 21.5 re f "), std::string::npos) << s;
  EXPECT_NE(s.find(" () Tj "), std::string::npos) << s;
}

// Rounded to a tenth of a point, the white box still reaches 2 mm beyond the text on every
// side, and no more than a tenth of a point further.
TEST(ColocacaoCarimbo, CaixaBrancaArredondadaParaFora) {
  struct Caso {
    CaixaVisivel caixa;
    Carimbo pedido;
  };
  const Caso casos[] = {
      {caixa(0, 0, 595, 842, 0), pedido("Doc. 1 - fl. 1", 10, 10, "direita")},
      {caixa(0, 0, 595.2755905511812, 841.8897637795276, 0), pedido("x", 33.33, 47.77, "left")},
      {caixa(0, 0, 612, 792, 90), pedido("Página 12", 50, 20, "centro", std::nullopt, 9.5)},
      {caixa(0, 0, 595, 842, 0), pedido("WWW", 10.01, 10.07, "left", std::nullopt, 7.3)},
  };
  for (const auto& c : casos) {
    auto col = colocar_carimbo(c.caixa, c.pedido, FONTE_CARIMBO_HELVETICA);
    ASSERT_TRUE(col.ok()) << c.pedido.texto;
    const auto s = conteudo_carimbo(c.caixa, *col, c.pedido, "/F");
    const auto inicio = s.find("1 g ");
    ASSERT_NE(inicio, std::string::npos) << s;
    double x = 0, y = 0, w = 0, h = 0;
    // Reads the rectangle that follows the white fill, then compares it with the exact edges: 2 mm
    // beyond the text, with the top at baseline plus font size.
    ASSERT_EQ(std::sscanf(s.c_str() + inicio, "1 g %lf %lf %lf %lf re f", &x, &y, &w, &h), 4) << s;
    const double esquerda = col->px - FOLGA_CARIMBO_PT;
    const double baixo = col->py - FOLGA_CARIMBO_PT;
    const double direita = col->px + col->largura_pt + FOLGA_CARIMBO_PT;
    const double cima = col->py + c.pedido.tamanhoPt + FOLGA_CARIMBO_PT;
    // How far each edge lies beyond its exact place.
    for (double alem : {esquerda - x, baixo - y, x + w - direita, y + h - cima}) {
      EXPECT_GE(alem, -1e-9) << s;
      EXPECT_LT(alem, 0.1 + 1e-9) << s;
    }
  }
}

TEST(ColocacaoCarimbo, AjusteNoLimiteDaMargem) {
  // An empty text is 0 mm wide: a box exactly 20 mm wide fits, a hair narrower does not.
  const auto p = pedido("", 0, 50, "left");
  const double x2 = 20 * PT_POR_MM;
  // This round trip is exact, so the check that follows tests the margin limit itself and not a
  // rounding error.
  ASSERT_EQ(x2 / PT_POR_MM, 20.0);
  EXPECT_TRUE(colocar_carimbo(caixa(0, 0, x2, 842, 0), p, FONTE_CARIMBO_HELVETICA).ok());
  auto apertado =
      colocar_carimbo(caixa(0, 0, std::nextafter(x2, 0.0), 842, 0), p, FONTE_CARIMBO_HELVETICA);
  ASSERT_FALSE(apertado.ok());
  EXPECT_EQ(apertado.erro(),
            "O carimbo não cabe na caixa visível com a margem de segurança de 10 mm");
  // The height counts the text's ascent and descent as well.
  const double A_D = (718 + 207) * 10 / 1000.0 / PT_POR_MM;
  EXPECT_TRUE(
      colocar_carimbo(caixa(0, 0, 595, (A_D + 20.001) * PT_POR_MM, 0), p, FONTE_CARIMBO_HELVETICA)
          .ok());
  EXPECT_FALSE(
      colocar_carimbo(caixa(0, 0, 595, (A_D + 19.999) * PT_POR_MM, 0), p, FONTE_CARIMBO_HELVETICA)
          .ok());
  // A quarter turn swaps the displayed width and height.
  EXPECT_FALSE(
      colocar_carimbo(caixa(0, 0, 595, x2, 90), pedido("a", 0, 0, "left"), FONTE_CARIMBO_HELVETICA)
          .ok());
}

TEST(ColocacaoCarimbo, Alinhamentos) {
  const auto c = caixa(0, 0, 595, 842, 0);
  // Alignment names are matched regardless of case, and Portuguese and English forms are both
  // accepted. An unknown name is quoted in the error.
  EXPECT_TRUE(colocar_carimbo(c, pedido("a", 20, 20, "DIREITA"), FONTE_CARIMBO_HELVETICA).ok());
  EXPECT_TRUE(colocar_carimbo(c, pedido("a", 20, 20, "Centrado"), FONTE_CARIMBO_HELVETICA).ok());
  auto r = colocar_carimbo(c, pedido("a", 20, 20, "middle"), FONTE_CARIMBO_HELVETICA);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Alinhamento desconhecido: middle");
}

// Positions are in mm from the displayed lower-left corner. A and D are the ascent and descent of
// a 10 pt size, and w is the width of the text. Every result is clamped so that the text, with its
// ascent and descent, keeps 10 mm from each edge.
TEST(ColocacaoCarimbo, PosicoesPorAlinhamentoEAncora) {
  const auto c = caixa(0, 0, 595, 842, 0);
  const double Wmm = 595 / PT_POR_MM;
  const double Hmm = 842 / PT_POR_MM;
  const auto& h = FONTE_CARIMBO_HELVETICA;
  const double A = 718 * 10 / 1000.0 / PT_POR_MM;
  const double D = 207 * 10 / 1000.0 / PT_POR_MM;
  const auto em_mm = [&](const Carimbo& p) {
    auto col = colocar_carimbo(c, p, h);
    EXPECT_TRUE(col.ok());
    return std::pair{col->px / PT_POR_MM, col->py / PT_POR_MM};
  };
  const double w = largura_texto_carimbo("Texto", 10, h) / PT_POR_MM;

  // Left and centre: xMm to the start or middle, yMm the baseline's height; ancora ignored.
  EXPECT_NEAR(em_mm(pedido("Texto", 30, 40, "left")).first, 30, 1e-9);
  EXPECT_NEAR(em_mm(pedido("Texto", 30, 40, "left")).second, 40, 1e-9);
  EXPECT_EQ(em_mm(pedido("Texto", 30, 40, "left", "rodape")),
            em_mm(pedido("Texto", 30, 40, "left")));
  EXPECT_NEAR(em_mm(pedido("Texto", 30, 40, "centro")).first, 30 - w / 2, 1e-9);
  // Held 10 mm from every edge.
  EXPECT_NEAR(em_mm(pedido("Texto", 0, 0, "left")).first, 10, 1e-9);
  EXPECT_NEAR(em_mm(pedido("Texto", 0, 0, "left")).second, D + 10, 1e-9);
  EXPECT_NEAR(em_mm(pedido("Texto", 1000, 1000, "left")).first, Wmm - 10 - w, 1e-9);
  EXPECT_NEAR(em_mm(pedido("Texto", 1000, 1000, "left")).second, Hmm - 10 - A, 1e-9);

  // Right, no anchor: xMm from the right edge to the text's end, yMm from the top down to
  // the baseline; a huge yMm keeps the baseline 10 mm + A above the bottom.
  auto r = em_mm(pedido("Texto", 0, 0, "right"));
  EXPECT_NEAR(r.first + w, Wmm - 10, 1e-9);
  EXPECT_NEAR(r.second, Hmm - 10, 1e-9);
  EXPECT_NEAR(em_mm(pedido("Texto", 0, 1e6, "right")).second, 10 + A, 1e-9);
  EXPECT_EQ(em_mm(pedido("Texto", 25, 60, "right", "outra")),
            em_mm(pedido("Texto", 25, 60, "right")));
  // rodape: yMm from the bottom up to the text's lowest point; margem: from the top to its top.
  EXPECT_NEAR(em_mm(pedido("Texto", 25, 60, "right", "RODAPE")).second, 60 + D, 1e-9);
  EXPECT_NEAR(em_mm(pedido("Texto", 25, 60, "right", "margem")).second, Hmm - 60 - A, 1e-9);
  EXPECT_NEAR(em_mm(pedido("Texto", 25, 60, "right")).first + w, Wmm - 25, 1e-9);
}

// A stamp drawn after the page needs the page's drawing in q/Q unless the drawing leaves
// nothing behind that would change how the stamp looks.
TEST(EstadoConteudo, DesenhoQueDeixaOEstadoInicial) {
  struct Caso {
    const char* desenho;
    bool inicial;
  };
  // Balanced q/Q may hold anything but an inline image. Colour, cm, Tr, Tc, TL, the " operator,
  // line width, clipping and gs left outside q/Q count as changes. Text positioning and Tf inside
  // BT/ET do not. An unclosed q, a Q before its q, an open BT or an unterminated string all count
  // as not initial.
  const Caso casos[] = {
      {"", true},
      {"BT /F1 12 Tf 72 700 Td (a) Tj ET", true},
      {"BT /F1 12 Tf (a) Tj T* [(b) 5 (c)] TJ (d) ' ET", true},
      {"10 10 m 20 20 l S 0 0 50 50 re f /Im1 Do /Sh1 sh", true},
      {"/P << /MCID 0 >> BDC BT (a) Tj ET EMC", true},
      {"q 0 0 1 rg 1 0 0 1 40 40 cm 2 w 0 0 50 50 re W n /GS1 gs Q", true},
      {"q BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI Q", false},
      // Strings and comments are no operators.
      {"BT (q cm) Tj ET % 0 0 1 rg\n", true},
      {"0 0 1 rg 10 10 50 50 re f", false},
      {"1 0 0 1 40 40 cm", false},
      {"BT 3 Tr (a) Tj ET", false},
      {"BT 0 0 1 rg (a) Tj ET", false},
      {"BT 2 Tc (a) Tj ET", false},
      {"BT 14 TL (a) Tj ET", false},
      {"BT 1 2 (a) \" ET", false},
      {"5 w 0 0 m 9 9 l S", false},
      {"10 10 50 50 re W n", false},
      {"/GS1 gs", false},
      {"q 1 0 0 1 40 40 cm", false},
      {"Q q", false},
      {"BT (a) Tj", false},
      {"(sem fim", false},
  };
  for (const auto& c : casos) EXPECT_EQ(deixa_estado_inicial(c.desenho), c.inicial) << c.desenho;
}

}  // namespace
}  // namespace zavel::pdf_export
