#include <gtest/gtest.h>

#include <filesystem>

#include "apoio/pdf_fixtures.hpp"
#include "pdf/writer/contornos_fonte.hpp"
#include "pdf/writer/gerar_pdf_peca.hpp"
#include "pecas_fixtures.hpp"

// Fonts with CFF outlines on text sheets.

namespace zavel::pdf {
namespace {

using namespace zavel::teste;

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

TEST(FonteOpenTypeCff, CffComCidRecusado) {
  // Header, a Name INDEX with "A", a Top DICT INDEX with one dictionary.
  auto cff = [](std::string topo) {
    std::string t = std::string("\x01\x00\x04\x01", 4) + std::string("\x00\x01\x01\x01\x02", 5) +
                    "A" + std::string("\x00\x01\x01\x01", 4) + static_cast<char>(1 + topo.size()) +
                    topo;
    return t;
  };
  EXPECT_TRUE(cff_com_cid(cff("\x8b\x8b\x8b\x0c\x1e")));      // ROS
  EXPECT_FALSE(cff_com_cid(cff("\x8b\x11")));                 // CharStrings only
  EXPECT_FALSE(cff_com_cid(cff("\x1e\x0c\x1e\xff\x11")));     // ROS bytes inside a real
  EXPECT_FALSE(cff_com_cid(cff("\x1c\x0c\x1e\x11")));         // ... and inside a 3-byte integer
  EXPECT_FALSE(cff_com_cid(std::string("\x01\x00\x04", 3)));  // cut short
}

}  // namespace
}  // namespace zavel::pdf
