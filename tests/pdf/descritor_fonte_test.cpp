// The font descriptor of every kind of output that embeds a font file (conversion, written
// pieces, export stamps) against two outside readers: fontTools reading the font's own
// tables, and pdffonts reading the file written.

#include "pdf/base/descritor_fonte.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <sstream>

#include "apoio/pdf_fixtures.hpp"
#include "apoio/verificador_pdfa.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf/base/intencao_saida.hpp"
#include "pdf/conversao_pdfa.hpp"
#include "pdf/fontes_fixtures.hpp"
#include "pdf/writer/gerar_pdf_peca.hpp"
#include "pdf_export/carimbos.hpp"

namespace zavel::pdf {
namespace {

// figuras_da_fonte runs this script with python3 on one font path and reads its standard output as
// lines of a key followed by numbers.
constexpr char kFiguras[] = ZAVEL_PASTA_CODIGO "/tests/apoio/descritor_pela_fonte.py";

// Each font has what the others lack: OS/2 version 1 without a cap height; a serif italic
// with a fractional angle and a cap height; fixed pitch; CFF outlines in italic.
const char* const kFontes[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Italic.otf",
};

// Only the extension decides the outline kind: a ".otf" path is treated as CFF, and any other path
// as TrueType glyph outlines.
bool cff(const std::string& caminho) {
  return caminho.ends_with(".otf");
}

// fontTools' reading of the font: "FontBBox" -> 4 numbers, the others -> 1.
std::map<std::string, std::vector<double>> figuras_da_fonte(const std::string& caminho) {
  // A nonzero exit is reported but does not stop parsing, so a failed run returns an empty or
  // partial map, which the caller's check for eight keys then catches.
  const auto [codigo, saida] =
      teste::executar(std::string("/usr/bin/python3 '") + kFiguras + "' '" + caminho + "'");
  EXPECT_EQ(codigo, 0) << saida;
  std::map<std::string, std::vector<double>> figuras;
  std::istringstream linhas(saida);
  for (std::string linha; std::getline(linhas, linha);) {
    std::istringstream campos(linha);
    std::string chave;
    campos >> chave;
    // Every number after the key is appended under that key, so a line "FontBBox -100 -200 1000
    // 900" gives four values and a repeated key would accumulate them.
    for (double v; campos >> v;) figuras[chave].push_back(v);
  }
  return figuras;
}

// One row of pdffonts, split at the columns its dashed line marks.
struct LinhaPdffonts {
  // The first five pdffonts columns, in its order: name, type, encoding, emb, sub; any later
  // columns are ignored.
  std::string nome, tipo, codificacao, emb, sub;
};

std::vector<LinhaPdffonts> pdffonts(const std::string& pdf) {
  // pdffonts reads a file, not bytes, so the PDF is first written to a temporary file.
  const auto caminho = teste::gravar_temporario(pdf, "descritor.pdf");
  const auto [codigo, saida] = teste::executar("pdffonts '" + caminho + "'");
  EXPECT_EQ(codigo, 0) << saida;
  std::istringstream linhas(saida);
  std::string linha;
  std::vector<std::pair<std::size_t, std::size_t>> colunas;
  std::vector<LinhaPdffonts> resultado;
  while (std::getline(linhas, linha)) {
    // Header lines before the dashed separator are skipped; the dashed line gives each column's
    // start and width from its runs of dashes, e.g. "----- ---" yields (0,5) and (6,3).
    if (colunas.empty()) {
      if (!linha.starts_with("---")) continue;
      for (std::size_t i = 0; i < linha.size();) {
        const auto fim = linha.find(' ', i);
        // The last run has no trailing space, so its width runs to the end of the line.
        colunas.emplace_back(i, (fim == std::string::npos ? linha.size() : fim) - i);
        i = fim == std::string::npos ? linha.size() : fim + 1;
      }
      continue;
    }
    auto campo = [&](std::size_t k) {
      std::string v = linha.substr(colunas[k].first, colunas[k].second);
      // Padding is trimmed; an all-space field becomes empty because find_last_not_of returns npos
      // and npos + 1 wraps to 0.
      v.erase(v.find_last_not_of(' ') + 1);
      return v;
    };
    // Every line after the separator becomes one row, so the row count equals the number of fonts
    // pdffonts lists.
    resultado.push_back({campo(0), campo(1), campo(2), campo(3), campo(4)});
  }
  return resultado;
}

// The page's only font; a Type0 font's descendant.
QPDFObjectHandle fonte_da_pagina(QPDF& q) {
  // Only the first page's resources are examined.
  QPDFObjectHandle pagina = q.getAllPages().at(0);
  auto fontes = pagina.getKey("/Resources").getKey("/Font");
  // A failed count is reported but does not stop the function; the first key in sorted order is
  // still used.
  EXPECT_EQ(fontes.getKeys().size(), 1u) << fontes.unparse();
  auto fonte = fontes.getKey(*fontes.getKeys().begin());
  // A Type0 font keeps its FontDescriptor on the descendant CIDFont, so that dictionary is
  // returned; its BaseFont is what the test compares with FontName.
  if (fonte.getKey("/Subtype").isNameAndEquals("/Type0")) {
    return fonte.getKey("/DescendantFonts").getArrayItem(0);
  }
  return fonte;
}

// Expected results for one kind of output, checked against the descriptor and the pdffonts row.
struct Saida {
  const char* nome;
  std::string pdf;
  const char* tipo_pdffonts;
  // Whether pdffonts should report the font as a subset ("sub" column "yes").
  bool subconjunto;
  // Whether Flags must carry Symbolic (4) rather than Nonsymbolic (32).
  bool simbolica;
};

Saida convertida(const std::string& caminho) {
  teste::PastaDeFontesDoTeste pasta;
  // The font file is placed under the name ZavelTeste.ttf, matching the unembedded simple TrueType
  // font "ZavelTeste" that the converter then embeds.
  pasta.colocar("ZavelTeste.ttf", teste::ler_ficheiro(caminho));
  teste::PdfDeTeste pdf;
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "ZavelTeste"));
  auto r = converter_bytes_em_pdfa(pdf.bytes());
  EXPECT_TRUE(r) << r.erro();
  // On a failed conversion pdf is left empty, which the test's ASSERT_FALSE(s.pdf.empty())
  // reports; conversion expects a full (non-subset), nonsymbolic font.
  return {"conversão", r ? r->pdf : "", "TrueType", false, false};
}

Saida peca_escrita(const std::string& caminho) {
  FolhaPayload folha;
  folha.tipoFolha = "texto";
  folha.larguraMm = 210;
  folha.alturaMm = 297;
  folha.textos = {{"Ação n.º 1", 20, 30, 11}};
  ExportarPecaPayload peca;
  peca.titulo = "Descritor";
  peca.folhas = {folha};
  peca.fonteTtf = caminho;
  peca.perfilIcc = teste::gravar_temporario(perfil_srgb_embutido(), "srgb.icc");
  auto r = gerar_pdf_peca(peca);
  EXPECT_TRUE(r) << r.erro();
  // Written pieces embed a subset CID font, shown by pdffonts as "CID Type 0C (OT)" for CFF
  // outlines and "CID TrueType" otherwise, with the symbolic flag.
  return {"peça escrita", r ? *r : "", cff(caminho) ? "CID Type 0C (OT)" : "CID TrueType", true,
          true};
}

Saida carimbada(const std::string& caminho) {
  auto doc = carregar_pdf_de_bytes(teste::pdf_simples(1), "carimbo");
  EXPECT_TRUE(doc);
  pdf_export::Carimbo c;
  c.texto = "Ação n.º 1";
  c.xMm = 20;
  c.yMm = 30;
  c.tamanhoPt = 12;
  // The family name matches no installed font, so the descriptor the test checks must come from
  // the file given in ficheiroFonte.
  c.fonte = "Inexistente";
  c.ficheiroFonte = caminho;
  c.alinhamento = "esquerda";
  pdf_export::PaginaExterno p;
  p.n = 1;
  p.ficheiro = "externo.pdf";
  p.carimbo = c;
  // Never set, so stamping is not cancelled.
  std::atomic<bool> cancelado{false};
  // Whatever aplicar_carimbos prints to stdout is captured and discarded so it does not mix into
  // the test output.
  testing::internal::CaptureStdout();
  auto r = pdf_export::aplicar_carimbos(*doc->qpdf, {pdf_export::Pagina{p}},
                                        {doc->qpdf->getAllPages().at(0).getObjGen()}, cancelado);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(r) << r.erro();
  auto bytes = gravar_pdf_em_bytes(*doc->qpdf);
  // Stamps are expected as a subset simple TrueType font with the Nonsymbolic flag.
  return {"carimbo", bytes ? *bytes : "", "TrueType", true, false};
}

TEST(DescritorFonte, IgualAsTabelasDaFonteEAoPdffontsEmCadaSaida) {
  for (const std::string caminho : kFontes) {
    const auto figuras = figuras_da_fonte(caminho);
    // The eight keys read below: FontBBox, Ascent, Descent, CapHeight, ItalicAngle, FixedPitch,
    // Serif and Italic.
    ASSERT_EQ(figuras.size(), 8u) << caminho;
    std::vector<Saida> saidas{peca_escrita(caminho)};
    // Conversion and stamps embed simple TrueType fonts: glyph outlines only.
    if (!cff(caminho)) {
      saidas.push_back(convertida(caminho));
      saidas.push_back(carimbada(caminho));
    }
    for (const auto& s : saidas) {
      SCOPED_TRACE(std::string(s.nome) + ", " + caminho);
      ASSERT_FALSE(s.pdf.empty());
      auto q = QPDF::create();
      q->processMemoryFile(s.nome, s.pdf.data(), s.pdf.size());
      auto fonte = fonte_da_pagina(*q);
      auto d = fonte.getKey("/FontDescriptor");
      ASSERT_TRUE(d.isDictionary());

      std::vector<double> caixa;
      for (auto& v : d.getKey("/FontBBox").aitems()) caixa.push_back(v.getNumericValue());
      // Exact equality, so the writer must give the same numbers the script prints, with no other
      // rounding.
      EXPECT_EQ(caixa, figuras.at("FontBBox"));
      for (const char* chave : {"Ascent", "Descent", "CapHeight"}) {
        EXPECT_EQ(d.getKey(std::string("/") + chave).getNumericValue(), figuras.at(chave)[0])
            << chave;
      }
      // A tolerance is used because an italic angle can be fractional, as in the serif italic.
      EXPECT_NEAR(d.getKey("/ItalicAngle").getNumericValue(), figuras.at("ItalicAngle")[0], 1e-4);
      // The script gives no stem figure, so StemV is only required to be positive.
      EXPECT_GT(d.getKey("/StemV").getNumericValue(), 0);
      const auto flags = d.getKey("/Flags").getIntValue();
      EXPECT_EQ((flags & 1) != 0, figuras.at("FixedPitch")[0] == 1) << flags;
      EXPECT_EQ((flags & 2) != 0, figuras.at("Serif")[0] == 1) << flags;
      EXPECT_EQ((flags & 64) != 0, figuras.at("Italic")[0] == 1) << flags;
      // Exactly one of Symbolic (4) and Nonsymbolic (32) may be set: for a written piece flags &
      // 36 must equal 4, for the others 32.
      EXPECT_EQ(flags & (4 | 32), s.simbolica ? 4 : 32) << flags;

      const auto linhas = pdffonts(s.pdf);
      ASSERT_EQ(linhas.size(), 1u);
      const auto& l = linhas[0];
      // pdffonts prints the name without its leading slash.
      EXPECT_EQ("/" + l.nome, d.getKey("/FontName").getName());
      EXPECT_EQ(d.getKey("/FontName").getName(), fonte.getKey("/BaseFont").getName());
      EXPECT_EQ(l.tipo, s.tipo_pdffonts);
      EXPECT_EQ(l.emb, "yes");
      EXPECT_EQ(l.sub, s.subconjunto ? "yes" : "no");
      // Finished documents stay PDF/A-2b with whatever flags the font brings.
      if (std::string(s.nome) != "carimbo") {
        const auto pdfa = teste::verificar_pdfa_bytes(s.pdf);
        // When verificar_pdfa_bytes gives no value, the PDF/A check is skipped rather than failed.
        if (pdfa) {
          EXPECT_TRUE(pdfa->regras.empty()) << pdfa->razoes;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zavel::pdf
