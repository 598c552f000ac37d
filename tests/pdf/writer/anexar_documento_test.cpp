#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

#include "apoio/pdf_fixtures.hpp"
#include "pdf/writer/gerar_pdf_peca.hpp"
#include "pecas_fixtures.hpp"

// What an external page draws and carries must survive being appended anywhere in a piece:
// text with its font, images, colour spaces, patterns, graphics states, annotations and the
// structure keys that tie them together.

namespace zavel::pdf {
namespace {

using namespace zavel::teste;

std::string stream(const std::string& dicionario, const std::string& dados) {
  return "<< " + dicionario + " /Length " + std::to_string(dados.size()) + " >>\nstream\n" + dados +
         "\nendstream";
}

// One page whose resources are each behind their own reference (the font dictionary
// included), as real producers write them; object numbers are low so that in a piece they
// collide with those of the sheets before it.
std::string externo_com_recursos(const std::string& nome) {
  const std::string conteudo =
      "BT /F1 24 Tf 72 700 Td (Texto externo) Tj ET\n"
      "q /G1 gs 100 0 0 100 72 500 cm /Im1 Do Q\n"
      "q /CS1 cs 1 0 0 sc 72 300 50 50 re f Q\n"
      "q /Pattern cs /P1 scn 200 300 50 50 re f Q\n"
      "/Fm1 Do";
  return gravar_temporario(
      pdf_de_objetos(
          {
              "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 14 0 R /MarkInfo << /Marked true "
              ">> >>",
              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources 4 0 R "
              "/Contents 5 0 R /Annots [8 0 R 9 0 R] /StructParents 0 >>",
              "<< /Font 6 0 R /XObject << /Im1 7 0 R /Fm1 13 0 R >> /ColorSpace << /CS1 10 0 R "
              ">> /Pattern << /P1 11 0 R >> /ExtGState << /G1 12 0 R >> >>",
              stream("", conteudo),
              "<< /F1 15 0 R >>",
              stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace 10 0 R "
                     "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                     "FF000000FF000000FFFFFFFF>"),
              "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (nota externa) "
              "/StructParent 1 >>",
              "<< /Type /Annot /Subtype /Link /Rect [72 690 300 730] /Border [0 0 0] /A << /S "
              "/URI /URI (https://exemplo.pt/) >> >>",
              "[/ICCBased 16 0 R]",
              stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                     "/YStep 10 /Resources << >>",
                     "0 0 5 5 re f"),
              "<< /Type /ExtGState /CA 1 /ca 1 >>",
              stream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /Font "
                     "<< /F2 15 0 R >> >>",
                     "BT /F2 12 Tf 72 100 Td (Texto do formulario) Tj ET"),
              "<< /Type /StructTreeRoot /K [] /ParentTree << /Nums [0 [] 1 8 0 R] >> >>",
              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
              ">>",
              stream("/N 3", ler_ficheiro(caminho_perfil_srgb())),
          },
          "/Root 1 0 R"),
      nome);
}

struct Leitura {
  std::string texto;
  std::string fontes;
  std::string imagens;
};

// What poppler reads on one page of the written file.
Leitura ler_pagina(const std::string& caminho, int pagina) {
  const std::string p = std::to_string(pagina);
  const std::string intervalo = " -f " + p + " -l " + p + " '" + caminho + "'";
  return {executar("pdftotext" + intervalo + " -").texto, executar("pdffonts" + intervalo).texto,
          executar("pdfimages -list" + intervalo).texto};
}

// Builds the piece into `saida` and reads it back once qpdf finds nothing wrong with it;
// none when the piece failed.
std::shared_ptr<QPDF> escrever_e_ler(const std::vector<FolhaPayload>& folhas,
                                     const std::string& saida) {
  auto bytes = gerar_pdf_peca(peca_com(folhas));
  EXPECT_TRUE(bytes.ok()) << bytes.erro();
  if (!bytes) return nullptr;
  escrever_ficheiro(saida, *bytes);
  EXPECT_EQ(problemas_qpdf(saida), "");
  auto lido = std::make_shared<QPDF>();
  lido->processFile(saida.c_str());
  return lido;
}

TEST(PecaEscritaAnexo, PaginaExternaGuardaTextoImagensEAnotacoesEmQualquerPosicao) {
  const auto externo = externo_com_recursos("recursos.pdf");
  auto texto = [] { return folha_texto({{"Folha de texto", 20, 30, 11}}); };
  auto externa = [&] { return folha_externa(externo); };
  auto escolhida = [&] {
    auto f = folha_externa(externo, true);
    f.paginaPdf = 1;
    return f;
  };
  struct Caso {
    const char* nome;
    std::vector<FolhaPayload> folhas;
  };
  const std::vector<Caso> casos = {
      {"externa primeiro", {externa(), texto()}},
      {"externa depois de texto", {texto(), externa()}},
      {"externa no meio", {texto(), externa(), texto()}},
      {"pagina escolhida depois de texto", {texto(), texto(), escolhida()}},
      {"o mesmo ficheiro duas vezes", {texto(), externa(), escolhida(), externa()}},
  };
  PastaTemporaria pasta;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const auto saida = (pasta / "saida.pdf").string();
    auto lido = escrever_e_ler(caso.folhas, saida);
    ASSERT_TRUE(lido);
    auto paginas = lido->getAllPages();
    ASSERT_EQ(paginas.size(), caso.folhas.size());
    for (std::size_t i = 0; i < caso.folhas.size(); ++i) {
      const auto leitura = ler_pagina(saida, static_cast<int>(i + 1));
      if (!caso.folhas[i].pdfExterno) {
        EXPECT_NE(leitura.texto.find("Folha de texto"), std::string::npos) << i;
        continue;
      }
      EXPECT_NE(leitura.texto.find("Texto externo"), std::string::npos) << i << leitura.texto;
      EXPECT_NE(leitura.texto.find("Texto do formulario"), std::string::npos) << i;
      EXPECT_NE(leitura.fontes.find("Helvetica"), std::string::npos) << i << leitura.fontes;
      EXPECT_NE(leitura.imagens.find("icc"), std::string::npos) << i << leitura.imagens;

      auto recursos = QPDFPageObjectHelper(paginas[i]).getAttribute("/Resources", false);
      for (const char* chave : {"/Font", "/XObject", "/ColorSpace", "/Pattern", "/ExtGState"}) {
        EXPECT_TRUE(recursos.getKey(chave).isDictionary()) << i << chave;
      }
      EXPECT_TRUE(recursos.getKey("/ColorSpace").getKey("/CS1").getArrayItem(1).isStream());
      EXPECT_TRUE(recursos.getKey("/Pattern").getKey("/P1").isStream());
      auto anotacoes = paginas[i].getKey("/Annots");
      ASSERT_EQ(anotacoes.getArrayNItems(), 2) << i;
      EXPECT_EQ(anotacoes.getArrayItem(0).getKey("/Contents").getUTF8Value(), "nota externa");
      EXPECT_EQ(anotacoes.getArrayItem(0).getKey("/StructParent").getIntValue(), 1);
      EXPECT_EQ(anotacoes.getArrayItem(1).getKey("/A").getKey("/URI").getStringValue(),
                "https://exemplo.pt/");
      EXPECT_EQ(paginas[i].getKey("/StructParents").getIntValue(), 0);
    }
  }
}

// Objects only a sheet's own catalog or trailer reaches (its catalog, information dictionary,
// structure tree) are never written: they must not pile up in the piece's memory either.
TEST(PecaEscritaAnexo, SoOQueAsPaginasAlcancamPassaParaAPeca) {
  const auto externo = externo_com_recursos("estrutura.pdf");
  auto texto = [] { return folha_texto({{"Folha de texto", 20, 30, 11}}); };
  auto doc = montar_documento_peca(peca_com({texto(), texto(), folha_externa(externo), texto()}));
  ASSERT_TRUE(doc.ok()) << doc.erro();
  std::map<std::string, int> por_tipo;
  int informacoes = 0;
  for (auto objeto : doc->qpdf->getAllObjects()) {
    auto dict = objeto.isStream() ? objeto.getDict() : objeto;
    if (!dict.isDictionary()) continue;
    if (dict.getKey("/Type").isName()) ++por_tipo[dict.getKey("/Type").getName()];
    if (dict.hasKey("/GTS_PDFXVersion")) ++informacoes;
  }
  EXPECT_EQ(por_tipo["/Catalog"], 1);
  EXPECT_EQ(por_tipo["/StructTreeRoot"], 0);
  EXPECT_EQ(por_tipo["/Page"], 4);
  EXPECT_EQ(por_tipo["/Annot"], 2);
  EXPECT_EQ(informacoes, 1);
}

// Equal numbers and names of appended sheets may be one object in memory; an indirect object
// whose value is such a number must stay an object of its own, and the equal direct values
// elsewhere must stay direct.
TEST(PecaEscritaAnexo, NumerosIguaisDiretosEIndiretosFicamComoEram) {
  const auto externo = gravar_temporario(
      pdf_de_objetos(
          {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 90 90.5] /Rotate 4 0 R "
           "/UserUnit 5 0 R /Resources << >> >>",
           "90", "90.5"},
          "/Root 1 0 R"),
      "numeros.pdf");
  PastaTemporaria pasta;
  auto lido = escrever_e_ler(
      {folha_texto({{"Texto", 20, 30, 11}}), folha_externa(externo), folha_externa(externo)},
      (pasta / "saida.pdf").string());
  ASSERT_TRUE(lido);
  auto paginas = lido->getAllPages();
  ASSERT_EQ(paginas.size(), 3u);
  for (std::size_t i = 1; i < paginas.size(); ++i) {
    SCOPED_TRACE(i);
    auto caixa = paginas[i].getKey("/MediaBox");
    ASSERT_EQ(caixa.getArrayNItems(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(caixa.getArrayItem(k).isIndirect()) << k;
    EXPECT_EQ(caixa.getArrayItem(2).getIntValue(), 90);
    EXPECT_EQ(caixa.getArrayItem(3).getRealValue(), "90.5");
    EXPECT_TRUE(paginas[i].getKey("/Rotate").isIndirect());
    EXPECT_EQ(paginas[i].getKey("/Rotate").getIntValue(), 90);
    EXPECT_TRUE(paginas[i].getKey("/UserUnit").isIndirect());
    EXPECT_EQ(paginas[i].getKey("/UserUnit").getRealValue(), "90.5");
  }
}

}  // namespace
}  // namespace zavel::pdf
