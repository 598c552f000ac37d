/*
 * Tests how a piece takes external PDF files that are not plain: files rewritten by the qpdf tool
 * with object streams or encryption, damaged files, files declaring PDF 2.0, and files with a
 * catalog of their own. Most cases put each file both as the first sheet and after a text sheet,
 * because only the first document's catalog carries into the piece. The results are checked with
 * qpdf, pdfinfo or the PDF/A checker.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "apoio/pdf_fixtures.hpp"
#include "apoio/verificador_pdfa.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/writer/gerar_pdf_peca.hpp"
#include "pecas_fixtures.hpp"

// External sheets as they come: rewritten by other programs, encrypted, damaged, or with
// catalogs of their own.

namespace zavel::pdf {
namespace {

using namespace zavel::teste;

// An external file rewritten by qpdf's command line with the given options.
std::string externo_reescrito(const std::string& nome, const std::string& opcoes) {
  // The source has two pages, so each such sheet adds two pages to a piece.
  const auto origem = pdf_externo(nome + ".origem.pdf", 2);
  const auto destino = gravar_temporario("", nome);
  const auto r = executar("qpdf " + opcoes + " '" + origem + "' '" + destino + "'");
  // qpdf exits with 3 when it succeeds with warnings, so that code is accepted along with 0.
  EXPECT_TRUE(r.codigo == 0 || r.codigo == 3) << r.texto;
  return destino;
}

TEST(PecaEscritaExternos, FluxosDeObjetosECifraSemSenhaEmQualquerPosicao) {
  const auto comprimido = externo_reescrito("objstm.pdf", "--object-streams=generate");
  // The user password is empty and the owner password is "dono", with 256-bit keys. The file opens
  // without a password, but its strings and streams are encrypted.
  const auto cifrado = externo_reescrito("cifrado.pdf", "--encrypt '' dono 256 --");
  PastaTemporaria pasta;
  // Each file takes a turn as the first sheet, whose catalog leads the piece, and both kinds are
  // also appended after it.
  for (const auto& primeiro : {cifrado, comprimido}) {
    auto peca = peca_com({folha_externa(primeiro, true), folha_texto({{"meio", 20, 30, 11}}),
                          folha_externa(cifrado, true), folha_externa(comprimido)});
    auto bytes = gerar_pdf_peca(peca);
    ASSERT_TRUE(bytes.ok()) << bytes.erro();
    const auto caminho = pasta / "saida.pdf";
    escrever_ficheiro(caminho, *bytes);
    EXPECT_EQ(problemas_qpdf(caminho), "");
    const auto info = executar("pdfinfo '" + caminho.string() + "'").texto;
    // Three external sheets of two pages each, plus the one text page.
    EXPECT_EQ(campo_pdfinfo(info, "Pages"), "7");
    // The piece is written without encryption even though one of its inputs had it.
    EXPECT_EQ(campo_pdfinfo(info, "Encrypted"), "no");
  }
  // Stream data and strings come over decrypted, wherever the file stands in the piece.
  auto doc = montar_documento_peca(peca_com({folha_texto({}), folha_externa(cifrado, true)}));
  ASSERT_TRUE(doc.ok()) << doc.erro();
  // Page index 1 is the encrypted file's first page, placed after the empty text sheet. Its
  // content must read as plain operators.
  auto conteudo = pagina_de(*doc->qpdf, 1).getKey("/Contents");
  ASSERT_TRUE(conteudo.isArray());
  EXPECT_EQ(dados_stream(conteudo.getArrayItem(0)), "0 0 m S\n");
}

TEST(PecaEscritaExternos, FicheirosEstragadosDaoErroSemRebentar) {
  const auto inteiro = ler_ficheiro(pdf_externo("inteiro.pdf", 3));
  // The inputs are half a file, an empty file, a bare header, a page tree whose kids include
  // itself, a catalog naming a missing page tree, and an empty page tree.
  const std::vector<std::string> estragados = {
      inteiro.substr(0, inteiro.size() / 2),
      "",
      "%PDF-1.7\n",
      pdf_de_objetos(
          {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] >>"},
          "/Root 1 0 R"),
      pdf_de_objetos({"<< /Type /Catalog /Pages 5 0 R >>"}, "/Root 1 0 R"),
      pdf_de_objetos({"<< /Type /Catalog /Pages << /Type /Pages /Kids [] /Count 0 >> >>"},
                     "/Root 1 0 R"),
  };
  int i = 0;
  for (const auto& bytes : estragados) {
    const auto caminho = gravar_temporario(bytes, "estragado" + std::to_string(i++) + ".pdf");
    for (bool primeiro : {true, false}) {
      auto folha = folha_externa(caminho, true);
      auto peca = primeiro ? peca_com({folha}) : peca_com({folha_texto({}), folha});
      auto r = gerar_pdf_peca(peca);
      // Either outcome passes: a refusal that carries a message, or an output in which qpdf finds
      // nothing wrong.
      if (!r) {
        EXPECT_FALSE(r.erro().empty());
        continue;
      }
      const auto saida = gravar_temporario(*r, "saida-estragado.pdf");
      EXPECT_EQ(problemas_qpdf(saida), "") << i << " " << primeiro;
    }
  }
}

TEST(PecaEscritaCatalogo, SoOCatalogoDoPrimeiroDocumentoValeNaSaida) {
  const auto externo = gravar_temporario(
      pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R /Lang (pt-PT) /Outlines 4 0 R "
                      "/OutputIntents [] /Metadata 6 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [5 0 R] >>",
                      "<< /Type /Outlines /Count 0 >>",
                      "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents (nota) >>",
                      "<< /Length 3 >>\nstream\nxyz\nendstream"},
                     "/Root 1 0 R"),
      "catalogo.pdf");
  {
    auto doc = montar_documento_peca(peca_com({folha_externa(externo), folha_texto({})}));
    ASSERT_TRUE(doc.ok()) << doc.erro();
    auto catalogo = doc->qpdf->getRoot();
    // With the external file first, its catalog becomes the piece's and keeps its language, while
    // the output intents and the metadata are replaced by the piece's own.
    EXPECT_EQ(catalogo.getKey("/Lang").getStringValue(), "pt-PT");
    EXPECT_TRUE(catalogo.getKey("/Outlines").isDictionary());  // its own, the piece has no index
    EXPECT_EQ(catalogo.getKey("/OutputIntents").getArrayNItems(), 1);
    EXPECT_NE(dados_stream(catalogo.getKey("/Metadata")), "xyz");
  }
  auto doc = montar_documento_peca(peca_com({folha_texto({}), folha_externa(externo)}));
  ASSERT_TRUE(doc.ok()) << doc.erro();
  auto catalogo = doc->qpdf->getRoot();
  // When the file is appended, its catalog keys are dropped, yet its page still keeps its
  // annotation.
  EXPECT_FALSE(catalogo.hasKey("/Lang"));
  EXPECT_FALSE(catalogo.hasKey("/Outlines"));
  auto anotacoes = pagina_de(*doc->qpdf, 1).getKey("/Annots");
  ASSERT_EQ(anotacoes.getArrayNItems(), 1);
  EXPECT_EQ(anotacoes.getArrayItem(0).getKey("/Contents").getStringValue(), "nota");
}

// A file that declares PDF 2.0, first or appended, leaves a piece declaring 1.7: the header,
// and no catalog `Version` above it.
TEST(PecaEscritaExternos, Pdf20AnexadoSaiComCabecalho17) {
  const auto v20 = gravar_temporario(pdf_versao_2_0(), "v20.pdf");
  for (bool primeiro : {true, false}) {
    SCOPED_TRACE(primeiro ? "primeiro" : "anexado");
    auto peca = primeiro ? peca_com({folha_externa(v20), folha_texto({})})
                         : peca_com({folha_texto({}), folha_externa(v20)});
    auto bytes = gerar_pdf_peca(peca);
    ASSERT_TRUE(bytes.ok()) << bytes.erro();
    // The first nine bytes are the header and its newline.
    EXPECT_EQ(bytes->substr(0, 9), "%PDF-1.7\n");
    auto lido = pdf::carregar_pdf_de_bytes(*bytes, "peca");
    ASSERT_TRUE(lido.ok()) << lido.erro();
    EXPECT_FALSE(lido->qpdf->getRoot().hasKey("/Version"));
    const auto pdfa = verificar_pdfa_bytes(*bytes);
    // The checker may be absent; the header and catalog checks above still run without it.
    if (pdfa) {
      EXPECT_EQ(std::count(pdfa->regras.begin(), pdfa->regras.end(), "6.1.2-t01"), 0)
          << pdfa->razoes;
    }
  }
}

}  // namespace
}  // namespace zavel::pdf
