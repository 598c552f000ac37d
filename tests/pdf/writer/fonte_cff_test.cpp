#include <gtest/gtest.h>

#include <filesystem>

#include "apoio/fontes_montadas.hpp"
#include "apoio/pdf_fixtures.hpp"
#include "pdf/writer/contornos_fonte.hpp"
#include "pdf/writer/gerar_pdf_peca.hpp"
#include "pecas_fixtures.hpp"

// Fonts with CFF outlines on text sheets.

namespace zavel::pdf {
namespace {

using namespace zavel::teste;
using namespace std::string_literals;

TEST(FonteOpenTypeCff, SubconjuntoComoCidFontType0EmFontFile3) {
  const std::string otf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  if (!std::filesystem::exists(otf)) GTEST_SKIP() << "sem " << otf;
  auto peca = peca_com({folha_texto({{"Petição de ação", 20, 30, 12}})});
  peca.fonteTtf = otf;
  auto bytes = gerar_pdf_peca(peca);
  ASSERT_TRUE(bytes.ok()) << bytes.erro();
  const auto caminho = gravar_temporario(*bytes, "cff.pdf");
  EXPECT_EQ(problemas_qpdf(caminho), "");
  const auto fontes = executar("pdffonts '" + caminho + "'").texto;
  EXPECT_NE(fontes.find("CID Type 0C (OT)"), std::string::npos) << fontes;
  EXPECT_NE(fontes.find("Identity-H       yes yes yes"), std::string::npos) << fontes;
  EXPECT_NE(executar("pdftotext -enc UTF-8 '" + caminho + "' -").texto.find("Petição de ação"),
            std::string::npos);
}

// Header, a Name INDEX with "A", a Top DICT INDEX with one dictionary.
std::string cff_com_topo(const std::string& topo) {
  return "\x01\x00\x04\x01"s + "\x00\x01\x01\x01\x02"s + "A" + "\x00\x01\x01\x01"s +
         static_cast<char>(1 + topo.size()) + topo;
}

TEST(FonteOpenTypeCff, CffComCidRecusado) {
  EXPECT_EQ(tipo_cff(cff_com_topo("\x8b\x8b\x8b\x0c\x1e")), TipoCff::com_cid);  // ROS
  EXPECT_EQ(tipo_cff(cff_com_topo("\x8b\x11")), TipoCff::simples);              // CharStrings only
  EXPECT_EQ(tipo_cff(cff_com_topo("\x1e\x0c\x1e\xff\x11")),
            TipoCff::simples);  // ROS bytes inside a real
  EXPECT_EQ(tipo_cff(cff_com_topo("\x1c\x0c\x1e\x11")),
            TipoCff::simples);                                // ... and inside a 3-byte integer
  EXPECT_EQ(tipo_cff("\x01\x00\x04"s), TipoCff::danificado);  // cut short
}

// CFF tables whose header, Name INDEX or Top DICT INDEX lie about their own bytes.
const struct {
  const char* caso;
  std::string cff;
} kCffDanificados[] = {
    {"cabeçalho cortado", "\x01\x00"s},
    {"cabeçalho maior que a tabela", "\x01\x00\xc8\x01"s},
    {"desvios fora de ordem", "\x01\x00\x04\x01"s + "\x00\x02\x01\x05\x06\x02"s + "A"},
    {"desvio do meio para lá dos dados", "\x01\x00\x04\x01"s + "\x00\x02\x01\x01\xc8\x02"s + "A"},
    {"último desvio para lá dos dados", "\x01\x00\x04\x01"s + "\x00\x01\x01\x01\xc8"s + "A"},
    {"primeiro desvio 0", "\x01\x00\x04\x01"s + "\x00\x01\x01\x00\x02"s + "AB"},
    {"tamanho de desvio 0", "\x01\x00\x04\x01"s + "\x00\x01\x00\x01\x02"s + "A"},
    {"tamanho de desvio 5", "\x01\x00\x04\x01"s + "\x00\x01\x05"s + std::string(10, '\x01') + "A"},
    {"contagem enorme", "\x01\x00\x04\x01"s + "\xff\xff\x04"s + std::string(64, '\x01')},
    {"sem Top DICT INDEX", "\x01\x00\x04\x01"s + "\x00\x01\x01\x01\x02"s + "A"},
    {"Top DICT fora de ordem",
     "\x01\x00\x04\x01"s + "\x00\x01\x01\x01\x02"s + "A" + "\x00\x02\x01\x04\x05\x02"s + "\x8b"},
    {"operando cortado no fim do Top DICT", cff_com_topo("\x8b\x1d\x00\x00")},
    {"real sem fim", cff_com_topo("\x1e\x12\x34")},
};

TEST(FonteOpenTypeCff, TabelaDanificadaEOErroDaFonte) {
  for (const auto& c : kCffDanificados) EXPECT_EQ(tipo_cff(c.cff), TipoCff::danificado) << c.caso;
}

// A text sheet whose font has sound tables but one of those CFF tables in place of its
// TrueType outlines gets the font error, never a library's own text nor a PDF.
TEST(FonteOpenTypeCff, FolhaDeTextoComCffDanificado) {
  const std::string dejavu = ler_ficheiro(kDejaVu);
  PastaTemporaria pasta;
  for (const auto& c : kCffDanificados) {
    SCOPED_TRACE(c.caso);
    const auto caminho = pasta / "danificada.otf";
    escrever_ficheiro(
        caminho, fonte_com_tabelas(
                     dejavu, {{"glyf", std::nullopt}, {"loca", std::nullopt}, {"CFF ", c.cff}}));
    auto peca = peca_com({folha_texto({{"Petição", 20, 30, 12}})});
    peca.fonteTtf = caminho.string();
    auto bytes = gerar_pdf_peca(peca);
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.erro(), "A fonte indicada não é um ficheiro TrueType/OpenType válido");
  }
}

}  // namespace
}  // namespace zavel::pdf
