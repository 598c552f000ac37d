/*
 * Tests FicheiroFonte, which opens a TrueType font from a path or from bytes and answers questions
 * read from its tables. These include units per em, glyph lookup and advance, names, style flags,
 * ascent and descent, cap height, embedding permission and cmap subtables. Most tests start from
 * the bytes of DejaVu Sans and change one thing. com_campo_u16 patches a 16-bit field at an offset
 * inside a named table, and sem_tabela drops a table. Each test then checks the answer derived
 * from that change.
 */
#include "pdf/base/ficheiro_fonte.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "apoio/fontes_montadas.hpp"
#include "pdf/fontes_fixtures.hpp"

namespace zavel::pdf {
namespace {

using teste::com_campo_u16;
using teste::kDejaVuSans;
using teste::ler_ficheiro;

// Field offsets inside the OS/2 and hhea tables.
constexpr std::size_t kVersao = 0, kFsType = 8, kFsSelection = 62, kTypoAsc = 68, kTypoDesc = 70,
                      kWinAsc = 74, kWinDesc = 76;
// Offsets of the ascender and descender inside the hhea table.
constexpr std::size_t kHheaAsc = 4, kHheaDesc = 6;

TEST(FicheiroFonte, LeDejaVuSans) {
  auto fonte = FicheiroFonte::abrir(kDejaVuSans);
  ASSERT_TRUE(fonte) << fonte.erro();
  // Expected values are those of the bundled DejaVu Sans. 'A' maps to glyph 36, name ID 6 exists,
  // and name ID 60000 gives nullopt instead of failing.
  EXPECT_EQ(fonte->unidades_por_em(), 2048u);
  EXPECT_EQ(fonte->bytes(), ler_ficheiro(kDejaVuSans));
  EXPECT_EQ(fonte->versao_os2(), 1);
  EXPECT_EQ(fonte->fs_type(), 0);
  EXPECT_TRUE(fonte->incorporacao_permitida());
  const auto a = fonte->glifo(U'A');
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(*a, 36u);
  EXPECT_EQ(fonte->avanco(*a), 1401);
  EXPECT_EQ(fonte->nome(6), "DejaVuSans");
  EXPECT_EQ(fonte->nome(60000), std::nullopt);
  EXPECT_EQ(fonte->angulo_italico(), 0.0);
  EXPECT_FALSE(fonte->italica());
  const CaixaFonte caixa = fonte->caixa();
  EXPECT_LT(caixa.x_min, 0);
  EXPECT_GT(caixa.x_max, 2048);
  EXPECT_EQ(fonte->ascendente(), 1901);
  EXPECT_EQ(fonte->descendente(), -483);
}

TEST(FicheiroFonte, FicheirosQueNaoSaoFontes) {
  teste::PastaTemporaria pasta;
  const std::string dejavu = ler_ficheiro(kDejaVuSans);
  struct Caso {
    std::string nome;
    std::string bytes;
  };
  // Every case is written to disk and opened by path, and all of them but the half file must be
  // refused. The cut files stop after 12 bytes, after 300 bytes or halfway through. Other cases
  // drop head or hhea, write zero at head offset 12, or zero head offset 18, the case named
  // upem-zero.
  const std::vector<Caso> casos{
      {"vazio.ttf", ""},
      {"texto.ttf", "isto não é uma fonte"},
      {"cabecalho.ttf", dejavu.substr(0, 12)},
      {"diretorio.ttf", dejavu.substr(0, 300)},
      {"metade.ttf", dejavu.substr(0, dejavu.size() / 2)},
      {"sem-head.ttf", teste::sem_tabela(dejavu, "head")},
      {"head-estragada.ttf", com_campo_u16(dejavu, "head", 12, 0)},
      {"upem-zero.ttf", com_campo_u16(dejavu, "head", 18, 0)},
      {"sem-hhea.ttf", teste::sem_tabela(dejavu, "hhea")},
  };
  for (const auto& c : casos) {
    teste::escrever_ficheiro(pasta / c.nome, c.bytes);
    auto fonte = FicheiroFonte::abrir(pasta / c.nome);
    // Half a file may still parse (its tables past the cut read as short), but whatever it
    // gives must be safe to use.
    if (fonte) {
      EXPECT_EQ(c.nome, "metade.ttf");
      (void)fonte->ascendente();
      (void)fonte->glifo(U'A');
      (void)fonte->nome(1);
    }
  }
}

TEST(FicheiroFonte, PastasPipesEFicheirosEmFaltaSaoRecusados) {
  teste::PastaTemporaria pasta;
  // A FIFO with no writer would block an ordinary read, so this test also needs abrir to refuse it
  // without reading it.
  std::filesystem::create_directory(pasta / "pasta.ttf");
  ASSERT_EQ(mkfifo((pasta / "tubo.ttf").c_str(), 0600), 0);
  for (const char* nome : {"pasta.ttf", "tubo.ttf", "nao-existe.ttf"}) {
    auto fonte = FicheiroFonte::abrir(pasta / nome);
    EXPECT_FALSE(fonte) << nome;
    if (!fonte) {
      EXPECT_FALSE(fonte.erro().empty());
    }
  }
}

TEST(FicheiroFonte, PermissaoDeIncorporacaoPeloFsType) {
  const std::string dejavu = ler_ficheiro(kDejaVuSans);
  struct Caso {
    std::uint16_t versao;
    std::uint16_t fs_type;
    bool permitida;
  };
  // Both the OS/2 version and fsType are patched. The cases show these rules: 0x0002 alone refuses
  // at every version listed. At version 1, 0x0002 is allowed when 0x0004 is also set (0x0006) but
  // refused with 0x0001 (0x0003). 0x0200 refuses only from version 2 on. 0x0001 at version 2
  // refuses.
  const std::vector<Caso> casos{
      {4, 0x0000, true},  {4, 0x0002, false}, {4, 0x0004, true},  {4, 0x0008, true},
      {4, 0x0200, false}, {4, 0x0100, true},  {3, 0x0002, false}, {1, 0x0003, false},
      {1, 0x0006, true},  {1, 0x0002, false}, {1, 0x0200, true},  {2, 0x0200, false},
      {0, 0x0008, true},  {2, 0x0001, false},
  };
  for (const auto& c : casos) {
    auto bytes =
        com_campo_u16(com_campo_u16(dejavu, "OS/2", kVersao, c.versao), "OS/2", kFsType, c.fs_type);
    auto fonte = FicheiroFonte::de_bytes(std::move(bytes));
    ASSERT_TRUE(fonte) << fonte.erro();
    EXPECT_EQ(fonte->incorporacao_permitida(), c.permitida)
        << "versão " << c.versao << " fsType " << c.fs_type;
  }
  auto sem_os2 = FicheiroFonte::de_bytes(teste::sem_tabela(dejavu, "OS/2"));
  ASSERT_TRUE(sem_os2);
  EXPECT_EQ(sem_os2->versao_os2(), std::nullopt);
  // Without an OS/2 table there is no version, and embedding is refused.
  EXPECT_FALSE(sem_os2->incorporacao_permitida());
}

TEST(FicheiroFonte, AscendenteEDescendente) {
  const std::string base = ler_ficheiro(kDejaVuSans);
  // Applies the changes in order to a copy of the font's bytes and returns its (ascendente,
  // descendente).
  auto campos = [&](std::vector<std::tuple<const char*, std::size_t, std::uint16_t>> mudancas) {
    std::string bytes = base;
    for (auto [tabela, deslocamento, valor] : mudancas) {
      bytes = com_campo_u16(std::move(bytes), tabela, deslocamento, valor);
    }
    auto fonte = FicheiroFonte::de_bytes(std::move(bytes));
    EXPECT_TRUE(fonte);
    return std::make_pair(fonte->ascendente(), fonte->descendente());
  };
  const auto typo = std::make_tuple("OS/2", kTypoAsc, std::uint16_t{1500});
  // -400 is stored as the 16-bit two's-complement pattern, which the font reads back as -400.
  const auto typo_desc = std::make_tuple("OS/2", kTypoDesc, static_cast<std::uint16_t>(-400));
  const auto win = std::make_tuple("OS/2", kWinAsc, std::uint16_t{2000});
  const auto win_desc = std::make_tuple("OS/2", kWinDesc, std::uint16_t{600});
  const auto v4 = std::make_tuple("OS/2", kVersao, std::uint16_t{4});
  const auto usar_typo = std::make_tuple("OS/2", kFsSelection, std::uint16_t{0x0080});
  const auto hhea_zero = std::make_tuple("hhea", kHheaAsc, std::uint16_t{0});
  const auto hhea_desc_zero = std::make_tuple("hhea", kHheaDesc, std::uint16_t{0});
  const auto typo_zero = std::make_tuple("OS/2", kTypoAsc, std::uint16_t{0});
  const auto typo_desc_zero = std::make_tuple("OS/2", kTypoDesc, std::uint16_t{0});

  EXPECT_EQ(campos({typo, typo_desc}), std::make_pair(1901, -483));  // hhea wins
  // Order of choice: hhea values are used unless OS/2 is version 4 or later with fsSelection bit
  // 0x0080 set. When both hhea values are zero the typo values are used. When those are zero too
  // the win values are used, with winDescent 600 negated to -600.
  EXPECT_EQ(campos({typo, typo_desc, v4, usar_typo}), std::make_pair(1500, -400));
  // USE_TYPO_METRICS only counts from version 4 on.
  EXPECT_EQ(campos({typo, typo_desc, usar_typo}), std::make_pair(1901, -483));
  EXPECT_EQ(campos({typo, typo_desc, hhea_zero, hhea_desc_zero}), std::make_pair(1500, -400));
  EXPECT_EQ(campos({typo_zero, typo_desc_zero, win, win_desc, hhea_zero, hhea_desc_zero}),
            std::make_pair(2000, -600));
}

// The figures of a font descriptor that come from single fields: each case changes one field
// of DejaVu Sans (upright, proportional, no family class, OS/2 version 1).
TEST(FicheiroFonte, EstiloLarguraFixaClasseEAlturaDasMaiusculas) {
  const std::string dejavu = ler_ficheiro(kDejaVuSans);
  // OS/2 of version 2, long enough for sCapHeight (offset 88).
  auto os2_v2 = [&](std::uint16_t altura) {
    auto fonte = FicheiroFonte::de_bytes(dejavu);
    std::string os2 = fonte->tabela("OS/2");
    os2.resize(96, '\0');
    os2[0] = 0, os2[1] = 2;
    os2[88] = static_cast<char>(altura >> 8), os2[89] = static_cast<char>(altura & 0xFF);
    return teste::fonte_com_tabelas(dejavu, {{"OS/2", os2}});
  };
  struct Caso {
    const char* nome;
    std::string bytes;
    bool italica;
    bool fixa;
    bool serifada;
    int altura_maiusculas;
  };
  // Italic comes from fsSelection 0x0001, from macStyle 0x0002 at head offset 44, or from a post
  // italic angle of -11; macStyle 0x0001 alone is not italic. A nonzero post offset 14 makes the
  // font fixed-width. Of the family-class high bytes tested, 1 and 7 count as serif, 6 and 8 do
  // not. A cap height of 0, or no OS/2, falls back to the ascender, 1901.
  const std::vector<Caso> casos{
      {"original", dejavu, false, false, false, 1901},
      {"fsSelection italic", com_campo_u16(dejavu, "OS/2", kFsSelection, 0x0001), true, false,
       false, 1901},
      {"macStyle italic", com_campo_u16(dejavu, "head", 44, 0x0002), true, false, false, 1901},
      {"macStyle bold only", com_campo_u16(dejavu, "head", 44, 0x0001), false, false, false, 1901},
      {"post angle -11", com_campo_u16(dejavu, "post", 4, 0xFFF5), true, false, false, 1901},
      {"post isFixedPitch", com_campo_u16(dejavu, "post", 14, 1), false, true, false, 1901},
      {"classe 1 (serif)", com_campo_u16(dejavu, "OS/2", 30, 0x0105), false, false, true, 1901},
      {"classe 7 (serif)", com_campo_u16(dejavu, "OS/2", 30, 0x0700), false, false, true, 1901},
      {"classe 8 (sans)", com_campo_u16(dejavu, "OS/2", 30, 0x0800), false, false, false, 1901},
      {"classe 6 (não serif)", com_campo_u16(dejavu, "OS/2", 30, 0x0600), false, false, false,
       1901},
      {"sCapHeight 1493", os2_v2(1493), false, false, false, 1493},
      {"sCapHeight 0: o ascendente", os2_v2(0), false, false, false, 1901},
      {"sem OS/2 nem post", teste::sem_tabela(teste::sem_tabela(dejavu, "OS/2"), "post"), false,
       false, false, 1901},
  };
  for (const auto& c : casos) {
    auto fonte = FicheiroFonte::de_bytes(c.bytes);
    ASSERT_TRUE(fonte) << c.nome << ": " << fonte.erro();
    EXPECT_EQ(fonte->italica(), c.italica) << c.nome;
    EXPECT_EQ(fonte->largura_fixa(), c.fixa) << c.nome;
    EXPECT_EQ(fonte->serifada(), c.serifada) << c.nome;
    EXPECT_EQ(fonte->altura_maiusculas(), c.altura_maiusculas) << c.nome;
  }
}

// DejaVu Sans lists the cmap subtables (0, 3), (0, 4), (1, 0), (3, 1) and (3, 10), in that
// order; the header's count (offset 2) and each record's platform (offset 4 + 8i) are edited.
TEST(FicheiroFonte, SubtabelasDoCmap) {
  const std::string dejavu = ler_ficheiro(kDejaVuSans);
  struct Caso {
    const char* nome;
    std::string bytes;
    bool tem_3_1;
  };
  // Count 3 covers records 0 to 2, so (3, 1), the fourth record at index 3, is not seen. Count
  // 65535 still finds it, because the records that fit in the table are read. The last case
  // changes record 3's platform from 3 to 2.
  const std::vector<Caso> casos{
      {"original", dejavu, true},
      {"contagem 0", com_campo_u16(dejavu, "cmap", 2, 0), false},
      {"contagem 3: (3, 1) fica de fora", com_campo_u16(dejavu, "cmap", 2, 3), false},
      // Records claimed past the table's end are not read.
      {"contagem 65535", com_campo_u16(dejavu, "cmap", 2, 0xFFFF), true},
      {"(3, 1) passa a (2, 1)", com_campo_u16(dejavu, "cmap", 4 + 8 * 3, 2), false},
      {"sem cmap", teste::sem_tabela(dejavu, "cmap"), false},
  };
  for (const auto& c : casos) {
    auto fonte = FicheiroFonte::de_bytes(c.bytes);
    ASSERT_TRUE(fonte) << c.nome << ": " << fonte.erro();
    EXPECT_EQ(fonte->tem_cmap(3, 1), c.tem_3_1) << c.nome;
  }
  auto fonte = FicheiroFonte::de_bytes(dejavu);
  // (3, 10) is the last record and is found; (3, 0) is not listed at all.
  EXPECT_TRUE(fonte->tem_cmap(3, 10));
  EXPECT_FALSE(fonte->tem_cmap(3, 0));
}

}  // namespace
}  // namespace zavel::pdf
