/*
 * Tests for the outline and index-link builders, run on small PDFs built in memory. `documento`
 * fixes the object numbers: the catalog is object 1, the page tree is object 2, the pages follow
 * from 3, and any extra objects come after them. This lets each test find pages and newly added
 * objects by number. New items are expected at the numbers just after the object count taken
 * before the call. Destinations and link rectangles are checked against page rotation and crop
 * box, and the last test runs the `qpdf` command-line tool on a saved file.
 */
#include "pdf_export/navegacao.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "apoio/pdf_fixtures.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/gravar_pdf.hpp"

namespace zavel::pdf_export {
namespace {

// Pages 3, 4 and 5 with the given extra keys; objects 6 on are `extra`.
pdf::DocumentoPdf documento(const std::vector<std::string>& chaves_paginas,
                            const std::vector<std::string>& extra = {}) {
  // Object 2 starts empty because the Kids list is known only after every page has been numbered.
  std::vector<std::string> objetos = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (const auto& chaves : chaves_paginas) {
    // Before its push, `size() + 1` is the number the page will get, so the first page is
    // referenced as "3 0 R".
    kids += std::to_string(objetos.size() + 1) + " 0 R ";
    objetos.push_back("<< /Type /Page /Parent 2 0 R " + chaves + " >>");
  }
  objetos[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " +
               std::to_string(chaves_paginas.size()) + " >>";
  // Extras are numbered after the pages; with four pages the first extra is object 7, as
  // FormasDeAnnots relies on.
  objetos.insert(objetos.end(), extra.begin(), extra.end());
  auto doc = pdf::carregar_pdf_de_bytes(teste::pdf_de_objetos(objetos, "/Root 1 0 R"), "nav");
  EXPECT_TRUE(doc.ok());
  return std::move(doc).valor();
}

// One entry per page object number, each paired with 0, the generation used when looking pages up
// with getObjectByID(n, 0).
PaginasSaida paginas(std::initializer_list<int> numeros) {
  PaginasSaida p;
  for (int n : numeros) p.emplace_back(n, 0);
  return p;
}

double numero(QPDFObjectHandle o) {
  return o.getNumericValue();
}

std::vector<double> rect(QPDFObjectHandle anotacao) {
  std::vector<double> r;
  for (auto& v : anotacao.getKey("/Rect").getArrayAsVector()) r.push_back(v.getNumericValue());
  return r;
}

void esperar_perto(const std::vector<double>& obtido, const std::vector<double>& esperado,
                   const std::string& contexto) {
  ASSERT_EQ(obtido.size(), esperado.size()) << contexto;
  for (std::size_t i = 0; i < obtido.size(); ++i) {
    // The 0.00006 tolerance absorbs rounding in expected values written to four decimals.
    EXPECT_NEAR(obtido[i], esperado[i], 0.00006) << contexto << " [" << i << "]";
  }
}

// The page is a 1-based position in the output pages, so page 1 with paginas({3}) targets object
// 3.
Marcador marcador(std::string titulo, int nivel, int pagina = 1, double y = 10) {
  return Marcador{std::move(titulo), static_cast<std::uint8_t>(nivel),
                  static_cast<std::uint32_t>(pagina), y};
}

TEST(Marcadores, SemMarcadoresNadaMuda) {
  auto doc = documento({"/MediaBox [0 0 595 842]"});
  const auto antes = doc.qpdf->getObjectCount();
  // Empty lists must allocate no objects and add no Outlines or Annots keys.
  ASSERT_TRUE(criar_marcadores(*doc.qpdf, {}, paginas({3})).ok());
  ASSERT_TRUE(criar_ligacoes_indice(*doc.qpdf, {}, paginas({3})).ok());
  EXPECT_EQ(doc.qpdf->getObjectCount(), antes);
  EXPECT_FALSE(doc.qpdf->getRoot().hasKey("/Outlines"));
  EXPECT_FALSE(doc.qpdf->getObjectByID(3, 0).hasKey("/Annots"));
}

TEST(Marcadores, HierarquiaNumeracaoEContagens) {
  auto doc = documento({"/MediaBox [0 0 595 842]"});
  QPDF& q = *doc.qpdf;
  const auto base = q.getObjectCount();
  const std::vector<Marcador> ms = {marcador("A", 1), marcador("A1", 2), marcador("A2", 2),
                                    marcador("B", 1), marcador("B1", 2)};
  ASSERT_TRUE(criar_marcadores(q, ms, paginas({3})).ok());
  // The outline root takes base + 1 and the items take base + 2 onward.
  auto obj = [&](std::size_t i) { return q.getObjectByID(static_cast<int>(base + 1 + i), 0); };
  auto raiz = obj(0);
  EXPECT_EQ(q.getRoot().getKey("/Outlines").getObjGen(), raiz.getObjGen());
  EXPECT_EQ(raiz.getKey("/Type").getName(), "/Outlines");
  // The root's Count is all five items, while each parent's Count is its direct children: A has 2,
  // B has 1.
  EXPECT_EQ(raiz.getKey("/Count").getIntValue(), 5);
  EXPECT_EQ(raiz.getKey("/First").getObjGen(), obj(1).getObjGen());
  EXPECT_EQ(raiz.getKey("/Last").getObjGen(), obj(4).getObjGen());
  // Items take the next numbers in list order.
  const char* titulos[] = {"A", "A1", "A2", "B", "B1"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(obj(1 + i).getKey("/Title").getStringValue(), titulos[i]);
  auto a = obj(1), a1 = obj(2), a2 = obj(3), b = obj(4), b1 = obj(5);
  EXPECT_EQ(a.getKey("/Count").getIntValue(), 2);
  EXPECT_EQ(b.getKey("/Count").getIntValue(), 1);
  EXPECT_EQ(a.getKey("/Next").getObjGen(), b.getObjGen());
  EXPECT_EQ(b.getKey("/Prev").getObjGen(), a.getObjGen());
  EXPECT_EQ(a1.getKey("/Next").getObjGen(), a2.getObjGen());
  EXPECT_EQ(a2.getKey("/Prev").getObjGen(), a1.getObjGen());
  EXPECT_EQ(a1.getKey("/Parent").getObjGen(), a.getObjGen());
  EXPECT_EQ(b1.getKey("/Parent").getObjGen(), b.getObjGen());
  EXPECT_EQ(a.getKey("/Parent").getObjGen(), raiz.getObjGen());
  // Leaves carry neither First nor Count.
  for (auto folha : {a1, a2, b1}) {
    EXPECT_FALSE(folha.hasKey("/First"));
    EXPECT_FALSE(folha.hasKey("/Count"));
  }
  EXPECT_FALSE(a.hasKey("/Prev"));
  EXPECT_FALSE(b1.hasKey("/Next"));
  // The GoTo action is stored directly in the item, not as its own object.
  auto acao = a.getKey("/A");
  EXPECT_FALSE(acao.isIndirect());
  EXPECT_EQ(acao.getKey("/S").getName(), "/GoTo");
  auto destino = acao.getKey("/D");
  EXPECT_EQ(destino.getArrayItem(0).getObjGen(), QPDFObjGen(3, 0));
  EXPECT_EQ(destino.getArrayItem(1).getName(), "/XYZ");
  // A null left (index 2) and a null zoom (index 4) leave those viewer settings unchanged, so only
  // the top is set.
  EXPECT_TRUE(destino.getArrayItem(2).isNull());
  EXPECT_TRUE(destino.getArrayItem(4).isNull());
}

// After C at level 3, D at level 2 must attach to A, not C. A's Count of 3 then covers B, C and D.
TEST(Marcadores, NivelTresVoltaAoPaiCerto) {
  auto doc = documento({"/MediaBox [0 0 595 842]"});
  QPDF& q = *doc.qpdf;
  const auto base = q.getObjectCount();
  ASSERT_TRUE(
      criar_marcadores(q, {marcador("A", 1), marcador("B", 2), marcador("C", 3), marcador("D", 2)},
                       paginas({3}))
          .ok());
  // Object base + 1 is the root, so A is base + 2 and D, the fourth item, is base + 5.
  auto a = q.getObjectByID(static_cast<int>(base + 2), 0);
  auto d = q.getObjectByID(static_cast<int>(base + 5), 0);
  EXPECT_EQ(d.getKey("/Parent").getObjGen(), a.getObjGen());
  EXPECT_EQ(a.getKey("/Count").getIntValue(), 3);
}

TEST(Marcadores, HierarquiaInvalida) {
  struct Caso {
    std::vector<Marcador> ms;
    const char* erro;
  };
  // The first item must be level 1, and a level may rise by at most one from the item before it.
  const Caso casos[] = {
      {{marcador("Primeiro", 2)}, "Hierarquia inválida antes do marcador Primeiro"},
      {{marcador("A", 1), marcador("Fundo", 3)}, "Hierarquia inválida antes do marcador Fundo"},
  };
  for (const auto& c : casos) {
    auto doc = documento({"/MediaBox [0 0 595 842]"});
    auto r = criar_marcadores(*doc.qpdf, c.ms, paginas({3}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.erro(), c.erro);
  }
}

TEST(Marcadores, TopoPorRotacaoETitulos) {
  struct Caso {
    std::string chaves;
    double y;
    double topo;
  };
  // The expected tops fit y converted at 72/25.4 points per unit: 10 gives 28.3465, so unrotated
  // the top is 842 - 28.3465 = 813.6535. Under 180 it is 28.3465 from the bottom, and under 90 or
  // 270 it is a box edge whatever y is, with the crop box top (832) used when present.
  const Caso casos[] = {
      {"/MediaBox [0 0 595 842]", 10, 813.6535},
      {"/MediaBox [0 0 595 842] /Rotate 180", 10, 28.3465},
      {"/MediaBox [0 0 595 842] /Rotate 90", 10, 0},
      {"/MediaBox [0 0 595 842] /Rotate 90", 99, 0},
      {"/MediaBox [0 0 595 842] /Rotate 270", 10, 842},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 585 832] /Rotate 270", 55, 832},
  };
  for (const auto& c : casos) {
    auto doc = documento({c.chaves});
    ASSERT_TRUE(criar_marcadores(*doc.qpdf, {marcador("ação", 1, 1, c.y)}, paginas({3})).ok());
    auto item = doc.qpdf->getRoot().getKey("/Outlines").getKey("/First");
    EXPECT_NEAR(numero(item.getKey("/A").getKey("/D").getArrayItem(3)), c.topo, 0.00006)
        << c.chaves;
    // The title begins with the UTF-16BE byte-order mark, as PDF text strings need for "ação".
    EXPECT_EQ(item.getKey("/Title").getStringValue().substr(0, 2), "\xFE\xFF");
  }
}

TEST(Marcadores, CaixaIlegivelDevolveOSeuTexto) {
  // A MediaBox with too few numbers cannot be read; its error text is returned instead.
  auto doc = documento({"/MediaBox [0 0 1]"});
  auto r = criar_marcadores(*doc.qpdf, {marcador("A", 1)}, paginas({3}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "MediaBox inválida");
}

TEST(LigacoesIndice, RetangulosPorRotacaoECaixa) {
  struct Caso {
    std::string chaves;
    std::vector<double> rect;
  };
  // The link {10, 20, 50, 5} traces to x 10 → 28.3465 and width 50 → 141.7323, giving 170.0787.
  // The top is 842 - 56.6929 = 785.3071 and the height of 5 lowers the bottom to 771.1339. A crop
  // box moves everything by its 10 offset, and under 90 or 270 the axes swap.
  const Caso casos[] = {
      {"/MediaBox [0 0 595 842]", {28.3465, 771.1339, 170.0787, 785.3071}},
      {"/MediaBox [0 0 595 842] /Rotate 90", {56.6929, 28.3465, 70.8661, 170.0787}},
      {"/MediaBox [0 0 595 842] /Rotate 180", {424.9213, 56.6929, 566.6535, 70.8661}},
      {"/MediaBox [0 0 595 842] /Rotate 270", {524.1339, 671.9213, 538.3071, 813.6535}},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 585 832]", {38.3465, 761.1339, 180.0787, 775.3071}},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 585 832] /Rotate 90",
       {66.6929, 38.3465, 80.8661, 180.0787}},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 585 832] /Rotate 180",
       {414.9213, 66.6929, 556.6535, 80.8661}},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 585 832] /Rotate 270",
       {514.1339, 661.9213, 528.3071, 803.6535}},
  };
  for (const auto& c : casos) {
    // The second page is the link target, object 4.
    auto doc = documento({c.chaves, "/MediaBox [0 0 595 842]"});
    ASSERT_TRUE(
        criar_ligacoes_indice(*doc.qpdf, {LigacaoIndice{1, {10, 20, 50, 5}, 2}}, paginas({3, 4}))
            .ok());
    auto annots = doc.qpdf->getObjectByID(3, 0).getKey("/Annots");
    ASSERT_EQ(annots.getArrayNItems(), 1) << c.chaves;
    auto a = annots.getArrayItem(0);
    esperar_perto(rect(a), c.rect, c.chaves);
    EXPECT_EQ(a.getKey("/Subtype").getName(), "/Link");
    EXPECT_EQ(a.getKey("/Border").unparse(), "[ 0 0 0 ]");
    // Flag 4 is the PDF Print flag, and the zero Border draws no outline.
    EXPECT_EQ(a.getKey("/F").getIntValue(), 4);
    auto dest = a.getKey("/Dest");
    EXPECT_EQ(dest.getArrayItem(0).getObjGen(), QPDFObjGen(4, 0));
    EXPECT_EQ(dest.getArrayItem(1).getName(), "/XYZ");
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(dest.getArrayItem(i).isNull());
  }
}

TEST(LigacoesIndice, FormasDeAnnots) {
  const std::string caixa = "/MediaBox [0 0 595 842] ";
  // The pages cover four forms of Annots: absent, a direct array holding a duplicate reference, a
  // reference to array object 8, and a dictionary.
  auto doc = documento({caixa, caixa + "/Annots [7 0 R 7 0 R]", caixa + "/Annots 8 0 R",
                        caixa + "/Annots << /A 1 >>"},
                       {"<< /Type /Annot /Subtype /Text >>", "[7 0 R]"});
  QPDF& q = *doc.qpdf;
  const auto ps = paginas({3, 4, 5, 6});
  const auto base = q.getObjectCount();
  // Two links on the first page, in list order; a link may point at its own page.
  ASSERT_TRUE(criar_ligacoes_indice(q,
                                    {{1, {10, 10, 5, 5}, 2},
                                     {1, {10, 30, 5, 5}, 1},
                                     {2, {1, 1, 1, 1}, 1},
                                     {3, {1, 1, 1, 1}, 1}},
                                    ps)
                  .ok());
  auto p1 = q.getObjectByID(3, 0).getKey("/Annots");
  ASSERT_EQ(p1.getArrayNItems(), 2);
  // New annotations are numbered in link order.
  EXPECT_EQ(p1.getArrayItem(0).getObjGen(), QPDFObjGen(static_cast<int>(base + 1), 0));
  EXPECT_EQ(p1.getArrayItem(1).getObjGen(), QPDFObjGen(static_cast<int>(base + 2), 0));
  EXPECT_EQ(p1.getArrayItem(1).getKey("/Dest").getArrayItem(0).getObjGen(), QPDFObjGen(3, 0));
  // The existing duplicate entries are kept, and the new link makes three.
  EXPECT_EQ(q.getObjectByID(4, 0).getKey("/Annots").getArrayNItems(), 3);
  // Annots by reference: the page gets its own array and the old one stays as it was.
  auto p3 = q.getObjectByID(5, 0).getKey("/Annots");
  // The page gets a new direct array; shared object 8 keeps its single entry.
  EXPECT_FALSE(p3.isIndirect());
  EXPECT_EQ(p3.getArrayNItems(), 2);
  EXPECT_EQ(q.getObjectByID(8, 0).getArrayNItems(), 1);

  // Page 4 here is object 6, whose Annots is a dictionary, so the call fails.
  auto r = criar_ligacoes_indice(q, {{4, {1, 1, 1, 1}, 1}}, ps);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Annots da página não é um array");
}

TEST(LigacoesIndice, PaginaRepetidaRecebeAsLigacoesDeAmbas) {
  auto doc = documento({"/MediaBox [0 0 595 842]"});
  // Both output pages are object 3, so its Annots gains both links.
  ASSERT_TRUE(criar_ligacoes_indice(*doc.qpdf, {{1, {1, 1, 1, 1}, 2}, {2, {1, 1, 1, 1}, 1}},
                                    paginas({3, 3}))
                  .ok());
  EXPECT_EQ(doc.qpdf->getObjectByID(3, 0).getKey("/Annots").getArrayNItems(), 2);
}

TEST(Navegacao, FicheiroGravadoPassaNoQpdfCheck) {
  auto doc = documento({"/MediaBox [0 0 595 842]", "/MediaBox [0 0 595 842] /Rotate 90"});
  ASSERT_TRUE(criar_marcadores(*doc.qpdf, {marcador("Índice", 1, 1), marcador("Peça", 2, 2)},
                               paginas({3, 4}))
                  .ok());
  ASSERT_TRUE(criar_ligacoes_indice(*doc.qpdf, {{1, {20, 30, 100, 8}, 2}}, paginas({3, 4})).ok());
  auto bytes = pdf::gravar_pdf_em_bytes(*doc.qpdf);
  ASSERT_TRUE(bytes.ok());
  const auto caminho = teste::gravar_temporario(*bytes, "navegacao.pdf");
  // This needs the `qpdf` tool on the PATH, and exit code 0 means no structural errors were found.
  const auto check = teste::executar("qpdf --check '" + caminho + "'");
  EXPECT_EQ(check.codigo, 0) << check.texto;
  // Only the page count is checked here: two pages, printed as "2".
  const auto contornos = teste::executar("qpdf --show-npages '" + caminho + "'");
  EXPECT_EQ(contornos.texto, "2\n");
}

}  // namespace
}  // namespace zavel::pdf_export
