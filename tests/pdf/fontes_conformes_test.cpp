// Fonts the conversion embeds agree with their dictionaries: the widths of the glyphs the pages
// show, the encoding, the symbolic flag and the program's cmap; and families resolve through
// fontconfig to the family itself or its metric-compatible alias.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "apoio/verificador_pdfa.hpp"
#include "pdf/base/ficheiro_fonte.hpp"
#include "pdf/conversao_pdfa.hpp"
#include "pdf/fontes_fixtures.hpp"
#include "pdf/nome_postscript.hpp"
#include "pdf/resolver_fonte.hpp"

namespace zavel::pdf {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The cases cover a comma before the style and a hyphen with an MT or PS suffix; camel case gains
// spaces ("TimesNewRoman" gives "Times New Roman"), combined styles are split ("BoldItalic" gives
// "Bold Italic"), and a name that already has spaces is kept as is.
TEST(NomePostscript, FamiliaEEstilo) {
  struct Caso {
    const char* nome;
    const char* familia;
    const char* estilo;
  };
  for (const Caso& c : {Caso{"ArialMT", "Arial", ""},
                        {"Arial,Bold", "Arial", "Bold"},
                        {"Arial-BoldMT", "Arial", "Bold"},
                        {"Arial-BoldItalicMT", "Arial", "Bold Italic"},
                        {"TimesNewRomanPSMT", "Times New Roman", ""},
                        {"TimesNewRomanPS-ItalicMT", "Times New Roman", "Italic"},
                        {"LiberationSans", "Liberation Sans", ""},
                        {"Calibri,BoldItalic", "Calibri", "Bold Italic"},
                        {"Courier New", "Courier New", ""},
                        {"SegoeUI", "Segoe UI", ""}}) {
    const auto r = familia_e_estilo(c.nome);
    EXPECT_EQ(r.familia, c.familia) << c.nome;
    EXPECT_EQ(r.estilo, c.estilo) << c.nome;
  }
}

// Each requested family must reach itself or a metric-compatible file, and the style in the name
// carries over, e.g. "Cambria,Italic" gives Caladea-Italic.ttf; "SegoeUI" and an unknown name must
// give no value, so any other substitute fontconfig offers is refused.
TEST(ResolverFonteFontconfig, FamiliaOuAliasCompativelSo) {
  struct Caso {
    const char* nome;
    const char* ficheiro;  // file name expected; empty: fontconfig gives nothing acceptable
  };
  for (const Caso& c : {Caso{"LiberationSans", "LiberationSans-Regular.ttf"},
                        {"ArialMT", "LiberationSans-Regular.ttf"},
                        {"Arial,Bold", "LiberationSans-Bold.ttf"},
                        {"Arial-BoldItalicMT", "LiberationSans-BoldItalic.ttf"},
                        {"Helvetica", "LiberationSans-Regular.ttf"},
                        {"TimesNewRomanPSMT", "LiberationSerif-Regular.ttf"},
                        {"CourierNewPS-BoldMT", "LiberationMono-Bold.ttf"},
                        {"Calibri", "Carlito-Regular.ttf"},
                        {"Cambria,Italic", "Caladea-Italic.ttf"},
                        {"SegoeUI", ""},
                        {"NaoExisteDeTodo", ""}}) {
    const auto r = procurar_fontconfig(c.nome);
    // An empty expected file name marks a name that must resolve to nothing.
    if (*c.ficheiro == '\0') {
      EXPECT_FALSE(r.has_value()) << c.nome << " -> " << r->string();
    } else {
      ASSERT_TRUE(r.has_value()) << c.nome;
      // Only the file name is compared, so the directory the font lives in does not matter.
      EXPECT_EQ(r->filename(), c.ficheiro) << c.nome;
    }
  }
  // The whole resolution: an installed family wins over the fallback list.
  EXPECT_EQ(resolver_ficheiro_fonte("LiberationSans")->filename(), "LiberationSans-Regular.ttf");
}

// Widths of the codes 0..255 in WinAnsi as the program gives them, in 1/1000 em.
std::vector<int> larguras_do_programa(const std::string& bytes) {
  auto fonte = FicheiroFonte::de_bytes(bytes);
  std::vector<int> larguras;
  for (char32_t c = 0; c < 256; ++c) {
    // Only printable ASCII 32..126 is looked up in the cmap; other codes, and characters with no
    // glyph, use glyph 0, so their width is that glyph's advance.
    const auto g = c >= 32 && c < 127 ? fonte->glifo(c).value_or(0) : 0;
    // Advances are scaled to 1/1000 em and rounded: an advance of 1233 in a 2048-unit em gives
    // 1233 * 1000 / 2048 = 602.05, stored as 602.
    larguras.push_back(
        static_cast<int>(std::lround(fonte->avanco(g) * 1000.0 / fonte->unidades_por_em())));
  }
  return larguras;
}

// Builds a PDF integer array, used below for /Widths.
QPDFObjectHandle array_de(const std::vector<int>& valores) {
  std::vector<QPDFObjectHandle> itens;
  for (int v : valores) itens.push_back(QPDFObjectHandle::newInteger(v));
  return QPDFObjectHandle::newArray(itens);
}

class FontesConformes : public ::testing::Test {
 protected:
  teste::PastaDeFontesDoTeste fontes_;
  std::string dejavu_ = teste::ler_ficheiro(teste::kDejaVuSans);
  // Members initialize in declaration order, so dejavu_ is already read when its widths are
  // computed; swapping the two declarations would measure an empty string.
  std::vector<int> larguras_ = larguras_do_programa(dejavu_);
};

// One font per case, shown on the page as "Ola mundo": whether it is embedded, and the rules
// the checker still finds broken in the converted file.
TEST_F(FontesConformes, TabelaDeCasosPorRegra) {
  // The plain font and a copy without its cmap table, named so each case picks one by its font
  // name.
  fontes_.colocar("ZavelTeste.ttf", dejavu_);
  fontes_.colocar("SemCmap.ttf", teste::sem_tabela(dejavu_, "cmap"));
  struct Caso {
    const char* descricao;
    const char* nome;
    // Edits the font dictionary before it is added to the page, given the program's own widths.
    std::function<void(QPDFObjectHandle&, const std::vector<int>&)> preparar;
    bool incorporada;
    // Rules the converted file still breaks besides 6.2.11.4.1-t01, which every unembedded case
    // adds.
    std::vector<std::string> regras_da_entrada = {};  // what the unembedded font still breaks
  };
  // Declares WinAnsi over codes 0..255, so the 256 widths from larguras_do_programa line up with
  // their codes.
  auto larguras_win_ansi = [](QPDFObjectHandle& f, const std::vector<int>& l) {
    f.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    f.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(0));
    f.replaceKey("/LastChar", QPDFObjectHandle::newInteger(255));
    f.replaceKey("/Widths", array_de(l));
  };
  const std::vector<Caso> casos{
      {"larguras iguais às do programa (6.2.11.5)", "ZavelTeste", larguras_win_ansi, true},
      {"um glifo mostrado com outra largura (6.2.11.5)", "ZavelTeste",
       [&](QPDFObjectHandle& f, const std::vector<int>& l) {
         auto outras = l;
         // 'O' appears in "Ola mundo", so a wrong width on it differs from the program and the
         // font is left unembedded.
         outras['O'] = 277;
         larguras_win_ansi(f, outras);
       },
       false},
      {"1/1000 de diferença é tolerado (6.2.11.5)", "ZavelTeste",
       [&](QPDFObjectHandle& f, const std::vector<int>& l) {
         auto outras = l;
         // One unit off on a shown glyph is within tolerance, so the font is still embedded.
         outras['O'] += 1;
         larguras_win_ansi(f, outras);
       },
       true},
      {"largura errada só num código que não se mostra", "ZavelTeste",
       [&](QPDFObjectHandle& f, const std::vector<int>& l) {
         auto outras = l;
         // 'Z' never appears in "Ola mundo", so its wrong width does not prevent embedding.
         outras['Z'] = 277;
         larguras_win_ansi(f, outras);
       },
       true},
      {"sem Widths: recebe as do programa", "ZavelTeste", [](QPDFObjectHandle&, auto&) {}, true},
      {"Widths sem LastChar: recebe as do programa", "ZavelTeste",
       [](QPDFObjectHandle& f, const std::vector<int>&) {
         f.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(0));
         // Three widths from code 0 with no LastChar; the case expects the font to receive the
         // program's widths instead.
         f.replaceKey("/Widths", array_de({1, 2, 3}));
       },
       true},
      {"sem Encoding e descritor novo: WinAnsi e Flags 32 (6.2.11.6-t02)", "ZavelTeste",
       [](QPDFObjectHandle& f, const std::vector<int>& l) {
         // Everything but /Encoding is set, leaving the converter to pick the encoding and a new
         // descriptor.
         f.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(0));
         f.replaceKey("/LastChar", QPDFObjectHandle::newInteger(255));
         f.replaceKey("/Widths", array_de(l));
       },
       true},
      {"descritor simbólico com Encoding (6.2.11.6-t03)", "ZavelTeste",
       [&](QPDFObjectHandle& f, const std::vector<int>& l) {
         larguras_win_ansi(f, l);
         f.replaceKey("/FontDescriptor",
                      QPDFObjectHandle::parse("<< /Type /FontDescriptor /FontName /ZavelTeste "
                                              "/Flags 4 /FontBBox [0 0 1000 1000] "
                                              "/ItalicAngle 0 /Ascent 900 /Descent -200 "
                                              "/CapHeight 700 /StemV 80 >>"));
       },
       true},
      {"Differences que não se sabem mapear",
       "ZavelTeste",
       [&](QPDFObjectHandle& f, const std::vector<int>& l) {
         larguras_win_ansi(f, l);
         f.replaceKey("/Encoding", QPDFObjectHandle::parse("<< /Differences [79 /g123] >>"));
       },
       false,
       {"6.2.11.6-t02"}},
      {"programa sem cmap (6.2.11.6-t01/t04)", "SemCmap", larguras_win_ansi, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    teste::PdfDeTeste pdf;
    auto fonte = pdf.fonte_simples("TrueType", caso.nome);
    caso.preparar(fonte, larguras_);
    pdf.adicionar_fonte(fonte);
    auto r = converter_bytes_em_pdfa(pdf.bytes());
    ASSERT_TRUE(r) << r.erro();
    const auto pdfa = teste::verificar_pdfa_bytes(r->pdf);
    if (caso.incorporada) {
      // An embedded font produces no warnings at all.
      EXPECT_THAT(r->avisos, IsEmpty());
      if (pdfa) {
        EXPECT_THAT(pdfa->regras, IsEmpty()) << pdfa->razoes;
      }
    } else {
      // Exactly one warning, naming the font that could not be embedded.
      EXPECT_THAT(r->avisos,
                  ElementsAre("A fonte '" + std::string(caso.nome) +
                              "' não está incorporada e não foi possível incorporá-la."));
      auto esperadas = caso.regras_da_entrada;
      esperadas.push_back("6.2.11.4.1-t01");
      // The checker's rule list is compared as a whole, in sorted order, so the expected rules are
      // sorted after t01 is added.
      std::sort(esperadas.begin(), esperadas.end());
      if (pdfa) {
        EXPECT_EQ(pdfa->regras, esperadas) << pdfa->razoes;
      }
    }
  }
}

// Real names on this machine: PostScript names reach the installed metric-compatible files and
// the converted file passes the checker whole.
TEST_F(FontesConformes, NomesPostscriptComFicheirosDoSistema) {
  for (const char* nome : {"ArialMT", "Arial,Bold", "TimesNewRomanPSMT", "LiberationSans",
                           "Calibri", "CourierNewPSMT"}) {
    SCOPED_TRACE(nome);
    // The name is resolved first so the widths come from the same file the conversion will embed;
    // with matching widths the document must convert without warnings.
    const auto caminho = resolver_ficheiro_fonte(nome);
    ASSERT_TRUE(caminho.has_value());
    teste::PdfDeTeste pdf;
    auto fonte = pdf.fonte_simples("TrueType", nome);
    auto larguras = larguras_do_programa(teste::ler_ficheiro(*caminho));
    fonte.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    fonte.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(0));
    fonte.replaceKey("/LastChar", QPDFObjectHandle::newInteger(255));
    fonte.replaceKey("/Widths", array_de(larguras));
    pdf.adicionar_fonte(fonte);
    auto r = converter_bytes_em_pdfa(pdf.bytes());
    ASSERT_TRUE(r) << r.erro();
    EXPECT_THAT(r->avisos, IsEmpty());
    const auto pdfa = teste::verificar_pdfa_bytes(r->pdf);
    if (pdfa) {
      EXPECT_THAT(pdfa->regras, IsEmpty()) << pdfa->razoes;
    }
  }
}

}  // namespace
}  // namespace zavel::pdf
