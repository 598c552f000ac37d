/*
 * Tests for building a legal-piece PDF: how text sheets are scaled and placed on an A4 page, what
 * the assembled document holds (catalog, info dictionary, ID, embedded font, output intent, XMP
 * packet, outlines), how pages of external PDFs are chosen, inherit attributes and get numbered,
 * and which error text each bad input yields. The PecaEscrita fixture owns a temporary folder. Its
 * helpers either write the serialized bytes there, return the in-memory qpdf document for object
 * inspection, or return only the error message. Many checks run pdftotext, pdffonts, pdfinfo,
 * xmllint or a qpdf check on the written file, so they test what readers see, not just the
 * writer's own structures.
 */
#include "pdf/writer/gerar_pdf_peca.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "apoio/pdf_fixtures.hpp"
#include "comum/numeros.hpp"
#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/marcadores.hpp"
#include "pdf/writer/folhas_peca.hpp"
#include "pdf/writer/indice_peca.hpp"
#include "pdf/writer/numeracao_paginas.hpp"
#include "pdf/writer/xmp_peca.hpp"
#include "pecas_fixtures.hpp"

namespace zavel::pdf {
namespace {

using namespace zavel::teste;

// The position and size operations of a sheet's first text, as the content stream writes them.
struct Colocado {
  // Kept as the strings formatar_decimal produces, so the expected values are compared as the
  // exact text written to the content stream.
  std::string x, y, tamanho;
};
// Relies on the first text's operations opening the list, with the font selection at index 1 and
// the position at index 2; at() throws if the sheet yields fewer than three operations, as a sheet
// without texts does.
Colocado primeiro_texto(const FolhaPayload& folha) {
  const auto ops = operacoes_folha_texto(folha);
  const auto& p = std::get<PosicionarTexto>(ops.at(2));
  return {formatar_decimal(p.x_pt), formatar_decimal(p.y_pt),
          formatar_decimal(std::get<SelecionarFonte>(ops.at(1)).tamanho_pt)};
}

// Sheet sizes and positions are in millimetres, measured from the sheet's top-left corner; the
// output is in points on an A4 page, with the scale chosen so the whole sheet fits.
TEST(FolhaTexto, EscalaEColocacaoNaPaginaA4) {
  struct Caso {
    double largura, altura, x, y, tamanho;
    std::string px, py, pt;
  };
  // A4: x 20 mm is 56.69 pt, and y is (297 - 30) = 267 mm, or 756.85 pt. A6 doubles everything:
  // (148.5 - 20) × 2 = 257 mm is 728.504 pt, and size 12 becomes 24. A3 landscape halves to 210 ×
  // 148.5 mm and is centred vertically, so text at y 0 sits at 222.75 mm, or 631.42 pt.
  const Caso casos[] = {
      {210, 297, 20, 30, 11, "56.69292", "756.85046", "11"},  // A4: scale 1
      {105, 148.5, 10, 20, 12, "56.69292", "728.504", "24"},  // A6: scale 2
      {420, 297, 0, 0, 11, "0", "631.4174", "5.5"},           // A3 landscape: scale 0.5
  };
  for (const auto& c : casos) {
    const auto r = primeiro_texto(folha_texto({{"a", c.x, c.y, c.tamanho}}, c.largura, c.altura));
    EXPECT_EQ(r.x, c.px) << c.largura;
    EXPECT_EQ(r.y, c.py) << c.largura;
    EXPECT_EQ(r.tamanho, c.pt) << c.largura;
  }
  // Scale is min(210/100, 297/300) = 0.99; the sheet is then 99 mm wide, leaving (210 - 99) / 2 =
  // 55.5 mm on each side.
  const auto estreita = colocar_folha(100, 300);
  EXPECT_DOUBLE_EQ(estreita.escala, 0.99);
  EXPECT_DOUBLE_EQ(estreita.desvio_x, 55.5);
  // At scale 0.5 the sheet is 148.5 mm high, with 74.25 mm free above and below, so its top edge
  // lies 297 - 74.25 = 222.75 mm above the page bottom.
  EXPECT_DOUBLE_EQ(colocar_folha(420, 297).topo_y, 222.75);
}

// Each text yields exactly five operations, so two texts give ten and a sheet with no texts gives
// an empty list.
TEST(FolhaTexto, CincoOperacoesPorTextoENenhumaSemTextos) {
  EXPECT_EQ(operacoes_folha_texto(folha_texto({{"a", 1, 1, 9}, {"b", 2, 2, 9}})).size(), 10u);
  EXPECT_TRUE(operacoes_folha_texto(folha_texto({})).empty());
}

class PecaEscrita : public testing::Test {
 protected:
  PastaTemporaria pasta;

  // An empty file is still written when generation fails, so the returned path always exists; the
  // failure itself is recorded by the non-fatal expectation.
  std::string gravar(const ExportarPecaPayload& peca, const std::string& nome = "peca.pdf") {
    auto bytes = gerar_pdf_peca(peca);
    EXPECT_TRUE(bytes.ok()) << (bytes ? "" : bytes.erro());
    const auto caminho = (pasta / nome).string();
    escrever_ficheiro(caminho, bytes ? *bytes : "");
    return caminho;
  }

  // Builds the document without serializing it, so tests can walk its objects through the qpdf
  // handle.
  DocumentoPdf montar(const ExportarPecaPayload& peca) {
    auto doc = montar_documento_peca(peca);
    EXPECT_TRUE(doc.ok()) << (doc ? "" : doc.erro());
    return *doc;
  }

  // A fixed marker is returned on success, so that comparing it with any expected error message
  // fails visibly.
  std::string erro(const ExportarPecaPayload& peca) {
    auto r = gerar_pdf_peca(peca);
    return r ? "(sem erro)" : r.erro();
  }
};

// Accented text and an em dash must survive extraction, which needs a ToUnicode map. The
// "+DejaVuSans" match checks for a subset-tagged font name, and the "yes yes yes" row is pdffonts'
// embedded, subset and unicode columns.
TEST_F(PecaEscrita, TextoAcentuadoVoltaNoPdftotextEAFonteVaiComoSubconjunto) {
  auto peca = peca_com({folha_texto({{"Petição inicial — ação de cobrança", 20, 30, 14},
                                     {"Exmo. Senhor Juiz de Direito, ç ã õ é", 20, 50, 11}})});
  const auto caminho = gravar(peca);
  EXPECT_EQ(problemas_qpdf(caminho), "");
  const auto texto = executar("pdftotext -enc UTF-8 '" + caminho + "' -").texto;
  EXPECT_NE(texto.find("Petição inicial — ação de cobrança"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Exmo. Senhor Juiz de Direito, ç ã õ é"), std::string::npos) << texto;
  const auto fontes = executar("pdffonts '" + caminho + "'").texto;
  EXPECT_NE(fontes.find("+DejaVuSans"), std::string::npos) << fontes;
  EXPECT_NE(fontes.find("CID TrueType"), std::string::npos) << fontes;
  EXPECT_NE(fontes.find("Identity-H       yes yes yes"), std::string::npos) << fontes;
  const auto info = executar("pdfinfo '" + caminho + "'").texto;
  EXPECT_EQ(campo_pdfinfo(info, "PDF version"), "1.7");
  EXPECT_EQ(campo_pdfinfo(info, "Title"), "Peça de teste");
  // 595.276 × 841.89 pt is 210 × 297 mm.
  EXPECT_EQ(campo_pdfinfo(info, "Page size"), "595.276 x 841.89 pts (A4)");
}

// Inspects the unserialized objects: catalog view settings, an optional-content configuration with
// empty lists, the info dictionary, the trailer ID and the first page's boxes, font and content.
TEST_F(PecaEscrita, DocumentoGeradoPrimeiroDaCatalogoInformacaoEIdentificador) {
  auto doc = montar(peca_com({folha_texto({{"Olá", 20, 30, 11}})}));
  QPDF& q = *doc.qpdf;
  auto catalogo = q.getRoot();
  EXPECT_EQ(catalogo.getKey("/PageLayout").getName(), "/OneColumn");
  EXPECT_EQ(catalogo.getKey("/PageMode").getName(), "/UseNone");
  auto configuracao = catalogo.getKey("/OCProperties").getKey("/D");
  EXPECT_TRUE(configuracao.getKey("/Name").isString());
  for (const char* k : {"/Order", "/RBGroups", "/ON"}) {
    EXPECT_EQ(configuracao.getKey(k).getArrayNItems(), 0) << k;
  }
  auto info = q.getTrailer().getKey("/Info");
  EXPECT_EQ(info.getKey("/Trapped").getName(), "/False");
  // Both dates are the epoch in PDF date syntax.
  EXPECT_EQ(info.getKey("/CreationDate").getStringValue(), "D:19700101000000+00'00'");
  EXPECT_EQ(info.getKey("/ModDate").getStringValue(), "D:19700101000000+00'00'");
  // "Peça" contains a non-ASCII letter, so the title is stored as UTF-16BE behind a byte-order
  // mark: each character becomes two bytes, a zero high byte here.
  EXPECT_EQ(info.getKey("/Title").getStringValue(),
            "\xFE\xFF" + std::string("\0P\0e\0\xE7\0a", 8) +
                std::string("\0 \0d\0e\0 \0t\0e\0s\0t\0e", 18));
  // Every one of these keys reads back as an empty string.
  for (const char* k : {"/GTS_PDFXVersion", "/Author", "/Creator", "/Producer", "/Subject",
                        "/Identifier", "/Keywords"}) {
    EXPECT_EQ(info.getKey(k).getStringValue(), "") << k;
  }
  // Both ID entries are 32 characters long and use only the letters A to J.
  auto id = q.getTrailer().getKey("/ID");
  ASSERT_EQ(id.getArrayNItems(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto letras = id.getArrayItem(i).getStringValue();
    EXPECT_EQ(letras.size(), 32u);
    EXPECT_EQ(letras.find_first_not_of("ABCDEFGHIJ"), std::string::npos) << letras;
  }
  auto pagina = pagina_de(q, 0);
  for (const char* k : {"/MediaBox", "/TrimBox", "/CropBox"}) {
    // 595.27563 × 841.88983 is A4 in points to five decimals, and all three boxes carry it.
    EXPECT_EQ(pagina.getKey(k).unparse(), "[ 0 0 595.27563 841.88983 ]") << k;
  }
  // The text font is a Type0 composite with Identity-H encoding, over a CIDFontType2 descendant
  // whose TrueType data sits in FontFile2 and whose CIDs map straight to glyph ids.
  auto fonte = pagina.getKey("/Resources").getKey("/Font").getKey("/F1");
  EXPECT_EQ(fonte.getKey("/Subtype").getName(), "/Type0");
  EXPECT_EQ(fonte.getKey("/Encoding").getName(), "/Identity-H");
  auto descendente = fonte.getKey("/DescendantFonts").getArrayItem(0);
  EXPECT_EQ(descendente.getKey("/Subtype").getName(), "/CIDFontType2");
  EXPECT_EQ(descendente.getKey("/CIDToGIDMap").getName(), "/Identity");
  EXPECT_TRUE(descendente.getKey("/FontDescriptor").getKey("/FontFile2").isStream());
  EXPECT_TRUE(fonte.getKey("/ToUnicode").isStream());
  // Same numbers as the A4 row above: font size 11 and position 56.69292 756.85046, followed by a
  // hex string of CIDs.
  const auto conteudo = dados_stream(pagina.getKey("/Contents"));
  EXPECT_NE(conteudo.find("BT\n/F1 11 Tf\n56.69292 756.85046 Td\n<"), std::string::npos)
      << conteudo;
}

// A sheet with no texts still gives one page, but the font is loaded regardless, so a missing font
// file fails the whole piece even though nothing would be drawn with it.
TEST_F(PecaEscrita, FolhaSemTextosDaPaginaVaziaMasPedeFonte) {
  auto peca = peca_com({folha_texto({})});
  const auto caminho = gravar(peca);
  EXPECT_EQ(problemas_qpdf(caminho), "");
  EXPECT_EQ(campo_pdfinfo(executar("pdfinfo '" + caminho + "'").texto, "Pages"), "1");
  peca.fonteTtf = (pasta / "nada.ttf").string();
  EXPECT_EQ(erro(peca), "Não foi possível ler a fonte TrueType: No such file or directory");
}

// U+4E00 has no glyph in the font, so it is dropped while "a" and "b" are kept.
TEST_F(PecaEscrita, CaracterSemGlifoNaoEDesenhado) {
  auto doc =
      montar(peca_com({folha_texto({{"a\xE4\xB8\x80"
                                     "b",
                                     20, 30, 11}})}));  // U+4E00
  const auto conteudo = dados_stream(pagina_de(*doc.qpdf, 0).getKey("/Contents"));
  // Adding 4 skips "Td\n<" and lands on the first hex digit.
  const auto inicio = conteudo.find("Td\n<") + 4;
  // Identity-H uses two bytes per CID, which is four hex digits each, so 8 digits means exactly
  // two characters were drawn.
  EXPECT_EQ(conteudo.find('>', inicio) - inicio, 8u);  // two CIDs: a and b
}

// pdf_externo's three pages are objects 3, 5 and 7; picking page 2 keeps its own object number 5,
// while pages 1 and 3 stay in the file but no page tree reaches them.
TEST_F(PecaEscrita, PaginaEscolhidaDoExternoEAsOutrasFicamSemReferencia) {
  const auto externo = pdf_externo("tres.pdf", 3);
  auto folha = folha_externa(externo);
  folha.paginaPdf = 2;
  auto doc = montar(peca_com({folha}));
  ASSERT_EQ(doc.qpdf->getAllPages().size(), 1u);
  EXPECT_EQ(pagina_de(*doc.qpdf, 0).getObjGen(), QPDFObjGen(5, 0));
  EXPECT_TRUE(doc.qpdf->getObjectByID(3, 0).isDictionary());  // page 1, unreferenced
  EXPECT_TRUE(doc.qpdf->getObjectByID(7, 0).isDictionary());  // page 3, unreferenced

  // paginaPdf counts from 1, so both 0 and one past the last page are rejected, with the external
  // path in the message.
  for (std::uint32_t fora : {0u, 4u}) {
    folha.paginaPdf = fora;
    EXPECT_EQ(erro(peca_com({folha})),
              "Página " + std::to_string(fora) + " inexistente em " + externo);
  }
}

// The chosen page has no attributes of its own: Rotate comes from the grandparent, and MediaBox
// and Resources from the parent. They must be copied onto the page because its new parent is the
// root, which has Count 1. No CropBox appears, since no ancestor has one.
TEST_F(PecaEscrita, PaginaEscolhidaHerdaCaixaERotacaoDosAntepassados) {
  const auto externo = gravar_temporario(
      pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 2 /Rotate 90 >>",
                      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 "
                      "/MediaBox [0 0 400 600] /Resources << >> >>",
                      "<< /Type /Page /Parent 3 0 R >>", "<< /Type /Page /Parent 3 0 R >>"},
                     "/Root 1 0 R"),
      "herda.pdf");
  auto folha = folha_externa(externo);
  folha.paginaPdf = 2;
  auto doc = montar(peca_com({folha}));
  auto pagina = pagina_de(*doc.qpdf, 0);
  EXPECT_EQ(pagina.getKey("/MediaBox").unparse(), "[ 0 0 400 600 ]");
  EXPECT_EQ(pagina.getKey("/Rotate").getIntValue(), 90);
  EXPECT_TRUE(pagina.getKey("/Resources").isDictionary());
  EXPECT_FALSE(pagina.hasKey("/CropBox"));
  EXPECT_EQ(pagina.getKey("/Parent").getObjGen(), QPDFObjGen(2, 0));
  EXPECT_EQ(doc.qpdf->getRoot().getKey("/Pages").getKey("/Count").getIntValue(), 1);
}

// The external file's root holds Rotate and CropBox for its page; they must be copied onto page 1
// alone, so the text sheet on page 2 stays unrotated at A4.
TEST_F(PecaEscrita, FolhasSeguintesNaoHerdamDaRaizDoPrimeiroDocumento) {
  // The first sheet's page tree becomes the piece's: what its root holds for its own pages
  // must not reach the sheets hung under it later.
  const auto externo =
      gravar_temporario(pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate 90 "
                                        "/MediaBox [0 0 400 600] /CropBox [10 10 300 500] >>",
                                        "<< /Type /Page /Parent 2 0 R >>"},
                                       "/Root 1 0 R"),
                        "raiz.pdf");
  auto externa = folha_externa(externo);
  externa.paginaPdf = 1;
  const auto caminho = gravar(peca_com({externa, folha_texto({{"Segunda", 20, 30, 11}})}));
  EXPECT_EQ(problemas_qpdf(caminho), "");
  // -box adds the box lines, and -f 1 -l 2 gives per-page lines whose labels are matched
  // literally, padding included.
  const auto info = executar("pdfinfo -f 1 -l 2 -box '" + caminho + "'").texto;
  EXPECT_EQ(campo_pdfinfo(info, "Page    1 rot"), "90");
  EXPECT_EQ(campo_pdfinfo(info, "Page    2 rot"), "0");
  EXPECT_EQ(campo_pdfinfo(info, "Page    1 CropBox"), "10.00    10.00   300.00   500.00");
  EXPECT_EQ(campo_pdfinfo(info, "Page    2 size"), "595.276 x 841.89 pts (A4)");
}

// The page number drawn on a page of [0 0 595 842], or "" when the page has none.
std::string numero_desenhado(QPDF& q, std::size_t indice) {
  auto conteudo = pagina_de(q, indice).getKey("/Contents");
  // The number is drawn as an extra content stream appended last, so a page whose Contents is a
  // single stream rather than an array carries no number.
  if (!conteudo.isArray()) return "";
  return dados_stream(conteudo.getArrayItem(conteudo.getArrayNItems() - 1));
}

// Numbers follow page position in the whole piece, not in the external file: after a text cover,
// the three external pages are numbered 2 to 4 and the cover gets none.
TEST_F(PecaEscrita, NumeracaoDasPaginasExternasPelaOrdemDaPeca) {
  const auto externo = pdf_externo("numerado.pdf", 3);
  {
    auto doc =
        montar(peca_com({folha_texto({{"capa", 20, 30, 11}}), folha_externa(externo, true)}));
    ASSERT_EQ(doc.qpdf->getAllPages().size(), 4u);
    EXPECT_EQ(numero_desenhado(*doc.qpdf, 0), "");
    for (std::uint32_t n = 2; n <= 4; ++n) {
      EXPECT_EQ(numero_desenhado(*doc.qpdf, n - 1), desenhar_numero_sete_segmentos(n, 561, 20, 1))
          << n;
    }
  }
  {
    // With the external sheet first its pages are numbered 1 to 3, and the text sheet after it
    // stays unnumbered.
    auto doc = montar(peca_com({folha_externa(externo, true), folha_texto({{"fim", 20, 30, 11}})}));
    for (std::uint32_t n = 1; n <= 3; ++n) {
      EXPECT_EQ(numero_desenhado(*doc.qpdf, n - 1), desenhar_numero_sete_segmentos(n, 561, 20, 1))
          << n;
    }
    EXPECT_EQ(numero_desenhado(*doc.qpdf, 3), "");
  }
  auto folha = folha_texto({{"x", 1, 1, 9}});
  folha.carimboAtivo = true;  // no effect on a text sheet
  auto doc = montar(peca_com({folha}));
  EXPECT_EQ(numero_desenhado(*doc.qpdf, 0), "");
}

// Count 5 is 2 + 1 + 2 pages. The first external file's tree becomes the root and keeps its two
// pages as direct kids; the text sheet and the second external file are hung under it as whole
// Pages nodes.
TEST_F(PecaEscrita, TresFolhasPenduramNaRaizEOsObjetosNovosVemDepois) {
  const auto dois = pdf_externo("dois.pdf", 2);
  auto doc = montar(
      peca_com({folha_externa(dois), folha_texto({{"meio", 20, 30, 11}}), folha_externa(dois)}));
  QPDF& q = *doc.qpdf;
  auto raiz = q.getRoot().getKey("/Pages");
  EXPECT_EQ(raiz.getKey("/Count").getIntValue(), 5);
  auto filhos = raiz.getKey("/Kids");
  ASSERT_EQ(filhos.getArrayNItems(), 4);  // two pages, then two sheet roots
  EXPECT_EQ(filhos.getArrayItem(2).getKey("/Type").getName(), "/Pages");
  EXPECT_EQ(filhos.getArrayItem(3).getKey("/Count").getIntValue(), 2);
  EXPECT_EQ(filhos.getArrayItem(3).getKey("/Parent").getObjGen(), raiz.getObjGen());
  ASSERT_EQ(q.getAllPages().size(), 5u);
  // Objects created for the piece are numbered after every page: the ICC profile, then the output
  // intent, then the XMP metadata.
  int maior_pagina = 0;
  for (auto& p : q.getAllPages()) maior_pagina = std::max(maior_pagina, p.getObjectID());
  auto intencao = q.getRoot().getKey("/OutputIntents").getArrayItem(0);
  EXPECT_GT(intencao.getKey("/DestOutputProfile").getObjectID(), maior_pagina);
  EXPECT_GT(intencao.getObjectID(), intencao.getKey("/DestOutputProfile").getObjectID());
  EXPECT_GT(q.getRoot().getKey("/Metadata").getObjectID(), intencao.getObjectID());
}

// The output intent embeds the sRGB profile unchanged: three components, DeviceRGB as fallback, no
// filter, and bytes equal to the file on disk.
TEST_F(PecaEscrita, IntencaoDeSaidaComOPerfilTalComoEsta) {
  auto doc = montar(peca_com({folha_texto({})}));
  auto intencoes = doc.qpdf->getRoot().getKey("/OutputIntents");
  ASSERT_EQ(intencoes.getArrayNItems(), 1);
  auto intencao = intencoes.getArrayItem(0);
  EXPECT_EQ(intencao.getKey("/S").getName(), "/GTS_PDFA1");
  EXPECT_EQ(intencao.getKey("/OutputConditionIdentifier").getStringValue(), "sRGB IEC61966-2.1");
  EXPECT_EQ(intencao.getKey("/Info").getStringValue(), "sRGB IEC61966-2.1");
  auto perfil = intencao.getKey("/DestOutputProfile");
  EXPECT_EQ(perfil.getDict().getKey("/N").getIntValue(), 3);
  EXPECT_EQ(perfil.getDict().getKey("/Alternate").getName(), "/DeviceRGB");
  EXPECT_FALSE(perfil.getDict().hasKey("/Filter"));
  EXPECT_EQ(dados_stream(perfil), ler_ficheiro(caminho_perfil_srgb()));
}

// Sheet types and references are XML-escaped and joined with ", ", so surrounding spaces and empty
// references survive as they are. The title's apostrophes become &apos;.
TEST_F(PecaEscrita, PacoteXmpComTiposReferenciasEEsquemaDeExtensao) {
  auto a = folha_texto({});
  a.tipoFolha = "A&B";
  auto b = folha_texto({});
  b.tipoFolha = " requerimento ";
  b.referencias = {"Proc. 1/24", "", "<x>"};
  auto peca = peca_com({a, b});
  peca.titulo = "Título 'um'";
  const auto pacote = pacote_xmp_peca(peca.titulo, peca.folhas);
  EXPECT_NE(pacote.find("<mirot:sheetTypes>A&amp;B,  requerimento </mirot:sheetTypes>"),
            std::string::npos);
  EXPECT_NE(pacote.find("<mirot:references>Proc. 1/24, , &lt;x&gt;</mirot:references>"),
            std::string::npos);
  EXPECT_NE(pacote.find("<rdf:li xml:lang='x-default'>Título &apos;um&apos;</rdf:li>"),
            std::string::npos);
  // The packet starts with the xpacket header, carrying a UTF-8 byte-order mark, and has exactly
  // two newlines; the whole XML body therefore sits on one line between header and trailer.
  EXPECT_EQ(
      pacote.find("<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n<x:xmpmeta"),
      0u);
  EXPECT_EQ(std::count(pacote.begin(), pacote.end(), '\n'), 2);
  EXPECT_TRUE(pacote.ends_with("</x:xmpmeta>\n<?xpacket end='w'?>"));
  EXPECT_NE(pacote.find("xmlns:mirot='" + std::string(NAMESPACE_PECA) + "'"), std::string::npos);
  EXPECT_NE(pacote.find("<pdfaSchema:namespaceURI>" + std::string(NAMESPACE_PECA) +
                        "</pdfaSchema:namespaceURI><pdfaSchema:prefix>mirot</pdfaSchema:prefix>"),
            std::string::npos);
  for (const char* p : {"sheetTypes", "references"}) {
    EXPECT_NE(pacote.find("<pdfaProperty:name>" + std::string(p) + "</pdfaProperty:name>"),
              std::string::npos);
  }
  // With no references the element is still written, just empty.
  EXPECT_NE(pacote_xmp_peca("t", {folha_texto({})}).find("<mirot:references></mirot:references>"),
            std::string::npos);

  // Well-formed XML, and the very packet the file carries, uncompressed.
  const auto xml = gravar_temporario(
      pacote.substr(pacote.find('\n') + 1, pacote.rfind('\n') - pacote.find('\n') - 1),
      "pacote.xml");
  // The text between the first and last newline is the bare XML body; xmllint exits with 0 only if
  // it is well-formed.
  const auto verificacao = executar("xmllint --noout '" + xml + "'");
  EXPECT_EQ(verificacao.codigo, 0) << verificacao.texto;
  auto doc = montar(peca);
  auto metadados = doc.qpdf->getRoot().getKey("/Metadata");
  EXPECT_EQ(metadados.getDict().getKey("/Subtype").getName(), "/XML");
  EXPECT_FALSE(metadados.getDict().hasKey("/Filter"));
  // The metadata stream holds the exact packet, uncompressed.
  EXPECT_EQ(dados_stream(metadados), pacote);
}

// A sheet without tipoFolha lists as "texto". References from all sheets are flattened in sheet
// order, empty ones included, and each is escaped.
TEST(ListasXmp, TiposEReferenciasEscapadosPorOrdem) {
  auto a = folha_texto({});
  a.tipoFolha = "x<y";
  a.referencias = {"r1", ""};
  auto b = folha_texto({});
  b.referencias = {"r&2"};
  EXPECT_EQ(listar_tipos_folha_xml({a, b}), (std::vector<std::string>{"x&lt;y", "texto"}));
  EXPECT_EQ(listar_referencias_xml({a, b}), (std::vector<std::string>{"r1", "", "r&amp;2"}));
}

// Every item points at page 1 and is titled "Item" plus its 1-based position; nullopt passes an
// item with no level.
std::vector<ItemIndicePayload> indice_niveis(std::vector<std::optional<std::uint8_t>> niveis) {
  std::vector<ItemIndicePayload> itens;
  for (std::size_t i = 0; i < niveis.size(); ++i) {
    itens.push_back({"Item " + std::to_string(i + 1), 1, niveis[i]});
  }
  return itens;
}

// Levels {0, 1, 1, none, 2}: items 2 and 3 nest under item 1; item 4, with no level, sits at the
// top; item 5 at level 2 nests under item 4, the nearest item above it. The root counts all five.
TEST_F(PecaEscrita, IndiceAninhadoPorNivelComContagens) {
  auto peca = peca_com({folha_texto({})});
  peca.indice = indice_niveis({0, 1, 1, std::nullopt, 2});
  auto doc = montar(peca);
  auto raiz = doc.qpdf->getRoot().getKey("/Outlines");
  EXPECT_EQ(raiz.getKey("/Type").getName(), "/Outlines");
  EXPECT_EQ(raiz.getKey("/Count").getIntValue(), 5);
  auto primeiro = raiz.getKey("/First");
  auto quarto = raiz.getKey("/Last");
  EXPECT_EQ(primeiro.getKey("/Title").getStringValue(), "Item 1");
  EXPECT_EQ(quarto.getKey("/Title").getStringValue(), "Item 4");
  EXPECT_EQ(primeiro.getKey("/Next").getObjGen(), quarto.getObjGen());
  EXPECT_EQ(quarto.getKey("/Prev").getObjGen(), primeiro.getObjGen());
  EXPECT_EQ(primeiro.getKey("/Count").getIntValue(), 2);
  EXPECT_EQ(quarto.getKey("/Count").getIntValue(), 1);
  EXPECT_EQ(primeiro.getKey("/Parent").getObjGen(), raiz.getObjGen());
  auto segundo = primeiro.getKey("/First");
  EXPECT_EQ(segundo.getKey("/Title").getStringValue(), "Item 2");
  EXPECT_EQ(segundo.getKey("/Next").getKey("/Title").getStringValue(), "Item 3");
  EXPECT_EQ(segundo.getKey("/Parent").getObjGen(), primeiro.getObjGen());
  // An item without children carries no Count key.
  EXPECT_FALSE(segundo.hasKey("/Count"));
  EXPECT_EQ(quarto.getKey("/First").getKey("/Title").getStringValue(), "Item 5");
  auto acao = segundo.getKey("/A");
  EXPECT_EQ(acao.getKey("/S").getName(), "/GoTo");
  // Each entry jumps to its page with a GoTo action fitting the whole page.
  EXPECT_EQ(acao.getKey("/D").getArrayItem(0).getObjGen(), pagina_de(*doc.qpdf, 0).getObjGen());
  EXPECT_EQ(acao.getKey("/D").getArrayItem(1).getName(), "/Fit");
  // The items take numbers in list order, then the root.
  EXPECT_EQ(raiz.getObjectID(), quarto.getKey("/First").getObjectID() + 1);
}

// The input gives each item's parent index, or nullopt for a top-level item; the result counts
// every descendant at any depth, not only direct children.
TEST(ContagemIndice, DescendentesDeTodasAsProfundidades) {
  // Item 0 holds 1 and 3; item 1 holds 2; item 4 stands alone at the top.
  const std::vector<std::optional<std::size_t>> pais{std::nullopt, 0, 1, 0, std::nullopt};
  EXPECT_EQ(contar_descendentes_marcadores(pais), (std::vector<std::size_t>{3, 1, 0, 0, 0}));

  // An outline nested as deep as it is long: a walk down each branch would take quadratic
  // time and as many stack frames as items.
  const std::size_t n = 200'000;
  std::vector<std::optional<std::size_t>> cadeia(n);
  for (std::size_t i = 1; i < n; ++i) cadeia[i] = i - 1;
  const auto contagens = contar_descendentes_marcadores(cadeia);
  EXPECT_EQ(contagens.front(), n - 1);
  // The item at index 100000 has items 100001 to 199999 below it, which is 99999.
  EXPECT_EQ(contagens[n / 2], n - 1 - n / 2);
  EXPECT_EQ(contagens.back(), 0u);
}

// An ASCII title stays a plain string; "Petição" becomes UTF-16BE with a byte-order mark: 2 + 7 ×
// 2 = 16 bytes.
TEST_F(PecaEscrita, TitulosDoIndiceComoTextoPdf) {
  auto peca = peca_com({folha_texto({})});
  peca.indice = {{"Capa", 1, 0}, {"Petição", 1, 0}};
  auto doc = montar(peca);
  auto raiz = doc.qpdf->getRoot().getKey("/Outlines");
  EXPECT_EQ(raiz.getKey("/First").getKey("/Title").getStringValue(), "Capa");
  EXPECT_EQ(raiz.getKey("/Last").getKey("/Title").getStringValue(),
            std::string("\xFE\xFF\0P\0e\0t\0i\0\xE7\0\xE3\0o", 16));
}

// One text page, two external pages and an A6 text page make 4 pages, and each index entry points
// at one of them; the file must open with the 1.7 header line.
TEST_F(PecaEscrita, PecaCompletaPassaNoQpdfCheck) {
  const auto externo = pdf_externo("completa.pdf", 2);
  auto peca = peca_com(
      {folha_texto({{"Requerimento", 20, 30, 16}, {"Índice de anexos", 20, 45, 11}}),
       folha_externa(externo, true), folha_texto({{"Conclusão", 20, 30, 12}}, 105, 148.5)});
  peca.indice = {{"Requerimento", 1, 0}, {"Anexo 1", 2, 1}, {"Anexo 2", 3, 1}, {"Conclusão", 4, 0}};
  const auto caminho = gravar(peca);
  EXPECT_EQ(problemas_qpdf(caminho), "");
  const auto info = executar("pdfinfo '" + caminho + "'").texto;
  EXPECT_EQ(campo_pdfinfo(info, "Pages"), "4");
  EXPECT_EQ(ler_ficheiro(caminho).substr(0, 9), "%PDF-1.7\n");
  const auto texto = executar("pdftotext -enc UTF-8 '" + caminho + "' -").texto;
  EXPECT_NE(texto.find("Conclusão"), std::string::npos);
  EXPECT_NE(texto.find("Índice de anexos"), std::string::npos);
}

// An external file with no pages is accepted alone, but an index entry for page 1 then points past
// the end and fails.
TEST_F(PecaEscrita, ExternoVazioSemIndiceDaFicheiroSemPaginas) {
  const auto vazio = gravar_temporario(
      pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"},
                     "/Root 1 0 R"),
      "vazio.pdf");
  auto peca = peca_com({folha_externa(vazio)});
  EXPECT_TRUE(gerar_pdf_peca(peca).ok());
  peca.indice = {{"Nada", 1, 0}};
  EXPECT_EQ(erro(peca), "Página 1 inválida no índice");
}

// Each failure returns the builder's message, with the system's reason appended for files that
// cannot be opened.
TEST_F(PecaEscrita, ErrosComOsTextosDoConstrutor) {
  EXPECT_EQ(erro(peca_com({})), "O documento não contém páginas exportáveis");

  auto indice_fora = peca_com({folha_texto({})});
  indice_fora.indice = {{"a", 1, 0}, {"b", 9, 0}};
  EXPECT_EQ(erro(indice_fora), "Página 9 inválida no índice");

  const auto inexistente = (pasta / "nao-existe.pdf").string();
  EXPECT_EQ(erro(peca_com({folha_externa(inexistente)})),
            "Não foi possível abrir o PDF externo " + inexistente + ": No such file or directory");
  const auto lixo = gravar_temporario("isto não é um PDF", "lixo.pdf");
  // Only the prefix is checked, since the reason after it comes from the PDF library.
  const auto e = erro(peca_com({folha_externa(lixo)}));
  EXPECT_EQ(e.rfind("Não foi possível abrir o PDF externo " + lixo + ": ", 0), 0u) << e;
  const auto pasta_como_pdf = pasta.caminho().string();
  EXPECT_EQ(erro(peca_com({folha_externa(pasta_como_pdf)})),
            "Não foi possível abrir o PDF externo " + pasta_como_pdf + ": Is a directory");

  auto sem_fonte = peca_com({folha_texto({})});
  // A file that merely has a .ttf name is rejected by its content.
  sem_fonte.fonteTtf = gravar_temporario("não é uma fonte", "falsa.ttf");
  EXPECT_EQ(erro(sem_fonte), "A fonte indicada não é um ficheiro TrueType/OpenType válido");
}

// A tree nested deep enough to overflow qpdf's recursive page listing, and six bytes per
// page listed past the page bound: both refused as unreadable before qpdf lists the pages.
TEST_F(PecaEscrita, ArvoreDePaginasHostilDoExternoERecusada) {
  // Objects 2 to niveis + 1 are Pages nodes, each holding only the next one, and the single page
  // is object niveis + 2, so the leaf lies niveis levels down.
  const std::size_t niveis = 20000;
  std::vector<std::string> funda{"<< /Type /Catalog /Pages 2 0 R >>"};
  for (std::size_t k = 2; k <= niveis + 1; ++k) {
    funda.push_back("<< /Type /Pages /Kids [" + std::to_string(k + 1) + " 0 R] /Count 1 >>");
  }
  funda.push_back("<< /Type /Page /Parent " + std::to_string(niveis + 1) +
                  " 0 R /MediaBox [0 0 595 842] >>");
  std::string repetidas;
  // LIMITE_PAGINAS_FICHEIRO + 1 references to the same page object, which is one past the limit at
  // six bytes each.
  for (std::size_t k = 0; k <= LIMITE_PAGINAS_FICHEIRO; ++k) repetidas += "3 0 R ";
  const std::vector<std::string> larga{"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [" + repetidas + "] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"};

  const struct {
    std::string nome;
    std::vector<std::string> objetos;
    std::string razao;
  } casos[] = {
      {"funda.pdf", funda,
       "árvore de páginas com mais de " + std::to_string(LIMITE_NIVEIS_ARVORE_PAGINAS) + " níveis"},
      {"larga.pdf", larga,
       "mais de " + std::to_string(LIMITE_PAGINAS_FICHEIRO) + " páginas na árvore"},
  };
  for (const auto& caso : casos) {
    const auto caminho = gravar_temporario(pdf_de_objetos(caso.objetos, "/Root 1 0 R"), caso.nome);
    // A text sheet comes first and the external one is stamped, so the external file is read on
    // its own, not as the piece's root tree.
    EXPECT_EQ(erro(peca_com({folha_texto({}), folha_externa(caminho, true)})),
              "Não foi possível abrir o PDF externo " + caminho + ": " + caso.razao);
  }
}

// qpdf meets a page tree that loops only when it lists the pages, while the sheet is reduced
// or appended, and throws there: the builder still answers, with the library's own text.
TEST_F(PecaEscrita, ArvoreEmCicloDoExternoDaOTextoDaBiblioteca) {
  // The Pages node lists itself among its kids, a loop that only the page listing hits.
  const auto caminho =
      gravar_temporario(pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"},
                                       "/Root 1 0 R"),
                        "ciclo.pdf");
  auto reduzida = folha_externa(caminho);
  reduzida.paginaPdf = 1;
  const struct {
    const char* caso;
    std::vector<FolhaPayload> folhas;
  } casos[] = {
      {"sozinha", {folha_externa(caminho)}},
      {"depois de um texto, com carimbo", {folha_texto({}), folha_externa(caminho, true)}},
      {"reduzida a uma página", {reduzida}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // In every case the message is the library's, naming the file and the object where the loop
    // was found.
    EXPECT_EQ(erro(peca_com(c.folhas)),
              caminho + " (object 3 0): Loop detected in /Pages structure (getAllPages)");
  }
}

// The sRGB profile is altered three ways: cut to 127 bytes, below the 128-byte ICC header; its
// header signature field at offset 36 overwritten; or its colour space field at offset 16 set to
// CMYK, which is well-formed but not RGB.
TEST_F(PecaEscrita, PerfisQueNaoServem) {
  auto peca = peca_com({folha_texto({})});
  const std::string base = ler_ficheiro(caminho_perfil_srgb());
  struct Caso {
    std::string bytes, erro;
  };
  std::string cmyk_valido = base;
  cmyk_valido.replace(16, 4, "CMYK");
  std::string sem_assinatura = base;
  sem_assinatura.replace(36, 4, "xxxx");
  const Caso casos[] = {
      {base.substr(0, 127), "O ficheiro indicado não parece ser um perfil ICC válido"},
      {sem_assinatura, "O ficheiro indicado não parece ser um perfil ICC válido"},
      {cmyk_valido, "O perfil ICC tem de ser RGB/sRGB"},
  };
  for (const auto& c : casos) {
    peca.perfilIcc = gravar_temporario(c.bytes, "perfil.icc");
    EXPECT_EQ(erro(peca), c.erro);
  }
  // A profile path that does not exist gives the read error with the system's reason.
  peca.perfilIcc = (pasta / "nenhum.icc").string();
  EXPECT_EQ(erro(peca), "Não foi possível ler o perfil ICC: No such file or directory");
}

// With no font given, a system font is used and the text still extracts.
TEST_F(PecaEscrita, FonteDoSistemaQuandoNaoIndicada) {
  auto peca = peca_com({folha_texto({{"Sistema", 20, 30, 11}})});
  peca.fonteTtf.reset();
  peca.perfilIcc.reset();  // colord's sRGB profile
  const auto caminho = gravar(peca);
  EXPECT_EQ(problemas_qpdf(caminho), "");
  EXPECT_NE(executar("pdftotext '" + caminho + "' -").texto.find("Sistema"), std::string::npos);
}

}  // namespace
}  // namespace zavel::pdf
