/*
 * Tests the font file lookup in layers: a name is first normalised to a lower-case ASCII key, a
 * table maps known keys to candidate file names, a fallback list is picked by words in the name,
 * and each candidate is searched folder by folder, an exact file before a listing match. The
 * folder tests build real files under a temporary root. The last two tests read the process's
 * HOME, working folder and installed fonts.
 */
#include "pdf/resolver_fonte.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "pdf/fontes_fixtures.hpp"

namespace zavel::pdf {
namespace {

using teste::escrever_ficheiro;
using teste::PastaTemporaria;
using ::testing::ElementsAre;

// Only ASCII letters and digits survive, lower-cased. Spaces, hyphens, commas and every byte above
// 0x7F are dropped, so the multi-byte sequences and the trailing 0xFF here leave just "fonteo12".
TEST(NormalizarNomeFonte, GuardaSoLetrasEDigitosAsciiEmMinusculas) {
  EXPECT_EQ(normalizar_nome_fonte("Times New Roman"), "timesnewroman");
  EXPECT_EQ(normalizar_nome_fonte("TimesNewRoman"), "timesnewroman");
  EXPECT_EQ(normalizar_nome_fonte("times-new-roman"), "timesnewroman");
  EXPECT_EQ(normalizar_nome_fonte("Arial,Bold"), "arialbold");
  EXPECT_EQ(normalizar_nome_fonte("Fonte \xC3\xA7\xC3\xA3o 12\xFF"), "fonteo12");
  EXPECT_EQ(normalizar_nome_fonte(""), "");
}

// The table is keyed by the normalised name and lists Windows file names before the Liberation
// one. "times" shares the Times New Roman list, while an unknown key such as "arialbold", or the
// empty key, gives an empty list.
TEST(FicheirosFontePorNome, NomesWindowsPrimeiroDepoisLiberation) {
  EXPECT_THAT(FICHEIROS_FONTE_POR_NOME("arial"),
              ElementsAre("arial.ttf", "LiberationSans-Regular.ttf"));
  EXPECT_THAT(FICHEIROS_FONTE_POR_NOME("timesnewroman"),
              ElementsAre("times.ttf", "times new roman.ttf", "LiberationSerif-Regular.ttf"));
  EXPECT_EQ(FICHEIROS_FONTE_POR_NOME("times"), FICHEIROS_FONTE_POR_NOME("timesnewroman"));
  EXPECT_THAT(FICHEIROS_FONTE_POR_NOME("couriernew"),
              ElementsAre("cour.ttf", "LiberationMono-Regular.ttf"));
  EXPECT_THAT(FICHEIROS_FONTE_POR_NOME("opensans"),
              ElementsAre("OpenSans-Regular.ttf", "OpenSans.ttf", "opensans.ttf"));
  EXPECT_TRUE(FICHEIROS_FONTE_POR_NOME("arialbold").empty());
  EXPECT_TRUE(FICHEIROS_FONTE_POR_NOME("").empty());
}

// Names are normalised before the list is chosen. Any name without a serif or monospace word, the
// empty one included, falls to the sans-serif list.
TEST(FontesReserva, ListaEscolhidaPorPalavrasDoNome) {
  const auto& serifa = FONTES_RESERVA.serifa;
  const auto& mono = FONTES_RESERVA.monoespacada;
  const auto& sans = FONTES_RESERVA.sem_serifa;
  const std::vector<std::pair<std::string, const std::vector<std::string>*>> casos{
      {"Lora", &serifa},
      {"PT Serif", &serifa},
      {"Garamond Premier", &serifa},
      {"Times-Bold", &serifa},
      {"Fira Mono", &mono},
      {"Source Code Pro", &mono},
      {"Consolas Bold", &mono},
      {"Courier Std", &mono},
      {"Inter", &sans},
      {"Arial,Bold", &sans},
      {"", &sans},
  };
  for (const auto& [nome, lista] : casos) {
    // Addresses are compared, so the chooser must return a reference to one of the three lists
    // themselves, not a copy.
    EXPECT_EQ(&lista_reserva_para(normalizar_nome_fonte(nome)), lista) << nome;
  }
  EXPECT_THAT(serifa, ElementsAre("georgia.ttf", "times.ttf", "DejaVuSerif.ttf",
                                  "LiberationSerif-Regular.ttf"));
  EXPECT_THAT(mono, ElementsAre("consola.ttf", "cour.ttf", "DejaVuSansMono.ttf",
                                "LiberationMono-Regular.ttf"));
  EXPECT_THAT(sans, ElementsAre("segoeui.ttf", "calibri.ttf", "arial.ttf", "DejaVuSans.ttf",
                                "LiberationSans-Regular.ttf"));
}

// Each helper creates its folder under the temporary root on demand. The files hold a single byte
// because the lookup compares names only.
class ProcuraEmPastas : public ::testing::Test {
 protected:
  Caminho pasta(const std::string& nome) {
    const Caminho p = raiz_ / nome;
    std::filesystem::create_directories(p);
    return p;
  }
  Caminho ficheiro(const std::string& pasta_nome, const std::string& nome) {
    const Caminho p = pasta(pasta_nome) / nome;
    escrever_ficheiro(p, "x");
    return p;
  }
  PastaTemporaria raiz_;
};

TEST_F(ProcuraEmPastas, FicheiroExatoAntesDaListagemNaMesmaPasta) {
  ficheiro("a", "Inter-Regular.TTF");
  const auto exato = ficheiro("a", "Inter Regular.ttf");
  // Both files match "Inter Regular" by key, but the one named exactly as the name plus ".ttf"
  // wins, even though the other was created first.
  EXPECT_EQ(procurar_ttf_em_pasta({pasta("a")}, "Inter Regular"), exato);
}

TEST_F(ProcuraEmPastas, ListagemIgnoraMaiusculasDaExtensaoENormalizaORadical) {
  const auto listado = ficheiro("a", "Inter-Regular.TTF");
  // The ".TTF" extension counts in any case, and the stem "Inter-Regular" normalises to the same
  // key as "Inter Regular". A query that already ends in ".ttf" is expected to find the file too.
  EXPECT_EQ(procurar_ttf_em_pasta({pasta("a")}, "Inter Regular"), listado);
  EXPECT_EQ(procurar_ttf_em_pasta({pasta("a")}, "inter_regular.ttf"), listado);
}

TEST_F(ProcuraEmPastas, PastaAnteriorGanhaMesmoComSoListagem) {
  const auto primeiro = ficheiro("a", "inter-regular.ttf");
  ficheiro("b", "InterRegular.ttf");
  // Folder a's listing match beats folder b's exact "InterRegular.ttf". Folders are tried in
  // order, and within each one the exact file is tried before the listing.
  EXPECT_EQ(procurar_ttf_em_pasta({pasta("a"), pasta("b")}, "InterRegular"), primeiro);
}

TEST_F(ProcuraEmPastas, EntradasQueNaoContam) {
  ficheiro("a", ".ttf");       // the dot starts the name: no extension
  ficheiro("a", "Zeta.ttff");  // extension of four letters
  ficheiro("a", "Zeta.otf");
  ficheiro("a", "Zeta\xFF.ttf");  // stem is not valid UTF-8
  EXPECT_EQ(procurar_ttf_em_pasta({pasta("a")}, "Zeta"), std::nullopt);
  // A folder that does not exist is skipped; it does not end the search.
  EXPECT_EQ(procurar_ttf_em_pasta({raiz_ / "nao-existe", pasta("a")}, "Zeta"), std::nullopt);
}

TEST_F(ProcuraEmPastas, NomeVazioProcuraPontoTtf) {
  const auto sem_letras = ficheiro("a", "--.ttf");
  // The empty name gives an empty key, which "--.ttf" also has, since its stem holds no letters or
  // digits.
  EXPECT_EQ(procurar_ttf_em_pasta({pasta("a")}, ""), sem_letras);
  const auto exato = ficheiro("b", ".ttf");
  // With b first, its ".ttf" is the exact file for the empty name and wins, although a file named
  // that way never counts in a listing.
  EXPECT_EQ(procurar_ttf_em_pasta({pasta("b"), pasta("a")}, ""), exato);
}

TEST_F(ProcuraEmPastas, PastaComNomeDeFonteNaoEhFicheiroExatoMasEntraNaListagem) {
  pasta("a/Vazia.ttf");
  // Not an exact hit (it is a folder), but the listing compares names only; reading it
  // later fails and the caller treats the font as not found.
  EXPECT_EQ(procurar_ttf_em_pasta({pasta("a")}, "Vazia"), raiz_ / "a" / "Vazia.ttf");
}

TEST_F(ProcuraEmPastas, NomeComCaminhoNuncaSaiDasPastas) {
  const auto fora = ficheiro("segredo", "Fonte.ttf");
  const auto pastas = std::vector<Caminho>{pasta("fontes")};
  // A query with path parts never reaches outside the given folders, whether it is written
  // relative, with an extension, absolute, or hidden after an embedded NUL.
  EXPECT_EQ(procurar_ttf_em_pasta(pastas, "../segredo/Fonte"), std::nullopt);
  EXPECT_EQ(procurar_ttf_em_pasta(pastas, "../segredo/Fonte.ttf"), std::nullopt);
  EXPECT_EQ(procurar_ttf_em_pasta(pastas, fora.string()), std::nullopt);
  // The explicit length keeps the NUL and the text after it inside the string.
  EXPECT_EQ(procurar_ttf_em_pasta(pastas, std::string("Fonte\0/../../segredo/x", 22)),
            std::nullopt);
  // A name with separators still matches a listed file by its normalised key.
  const auto dentro = ficheiro("fontes", "SegredoFonte.ttf");
  // "../segredo/Fonte" normalises to "segredofonte", the key of SegredoFonte.ttf listed inside
  // fontes.
  EXPECT_EQ(procurar_ttf_em_pasta(pastas, "../segredo/Fonte"), dentro);
}

TEST_F(ProcuraEmPastas, ResolucaoEhPorCandidatoAntesDePorPasta) {
  ficheiro("a", "times new roman.ttf");
  const auto times = ficheiro("b", "times.ttf");
  const std::vector<Caminho> pastas{pasta("a"), pasta("b")};
  for (const char* nome : {"Times New Roman", "TimesNewRoman", "times-new-roman"}) {
    // For this key the candidates are times.ttf, then "times new roman.ttf". Each candidate is
    // tried in every folder before the next one, so times.ttf in b beats the later candidate that
    // sits in the earlier folder a.
    EXPECT_EQ(resolver_ficheiro_fonte_em(pastas, nome), times) << nome;
  }
}

TEST_F(ProcuraEmPastas, NomeForaDaTabelaProcuraOProprioNomeDepoisAReserva) {
  const auto segoe = ficheiro("b", "segoeui.ttf");
  ficheiro("b", "arial.ttf");
  const std::vector<Caminho> pastas{pasta("a"), pasta("b")};
  // "arialbold" is not in the table, so the name itself is searched first and the sans-serif
  // fallback list after it. In that list segoeui.ttf comes before arial.ttf.
  EXPECT_EQ(resolver_ficheiro_fonte_em(pastas, "Arial,Bold"), segoe);
  const auto propria = ficheiro("b", "Arial,Bold.ttf");
  // Once a file with the very name exists, it wins over the fallback list.
  EXPECT_EQ(resolver_ficheiro_fonte_em(pastas, "Arial,Bold"), propria);
}

TEST_F(ProcuraEmPastas, FicheirosLiberationEDejaVuServemNoLinux) {
  const auto sans = ficheiro("a", "LiberationSans-Regular.ttf");
  const auto mono = ficheiro("a", "DejaVuSansMono.ttf");
  const auto serif = ficheiro("a", "LiberationSerif-Regular.ttf");
  const std::vector<Caminho> pastas{pasta("a")};
  EXPECT_EQ(resolver_ficheiro_fonte_em(pastas, "Arial"), sans);
  // An unknown name resolves through the sans-serif fallback list, and here only its Liberation
  // entry exists.
  EXPECT_EQ(resolver_ficheiro_fonte_em(pastas, "Desconhecida"), sans);
  EXPECT_EQ(resolver_ficheiro_fonte_em(pastas, "Courier New"), mono);
  EXPECT_EQ(resolver_ficheiro_fonte_em(pastas, "Times New Roman"), serif);
  // A Windows file keeps its place before the Liberation one.
  const auto arial = ficheiro("a", "arial.ttf");
  EXPECT_EQ(resolver_ficheiro_fonte_em(pastas, "Arial"), arial);
}

TEST_F(ProcuraEmPastas, NadaEncontrado) {
  EXPECT_EQ(resolver_ficheiro_fonte_em({pasta("a")}, "Arial"), std::nullopt);
  // With no folders nothing can match, not even the empty name.
  EXPECT_EQ(resolver_ficheiro_fonte_em({}, ""), std::nullopt);
}

TEST(PastasFontes, OrdemDasOrigens) {
  PastaTemporaria casa;
  PastaTemporaria trabalho;
  const char* casa_antiga = std::getenv("HOME");
  const std::string guardada = casa_antiga ? casa_antiga : "";
  // HOME and the working folder are replaced by temporary ones only while the folders are listed,
  // so the expected paths below are known.
  setenv("HOME", casa.caminho().c_str(), 1);
  std::vector<Caminho> pastas;
  {
    teste::PastaAtual atual(trabalho.caminho());
    pastas = PASTAS_FONTES();
  }
  if (casa_antiga) setenv("HOME", guardada.c_str(), 1);

  const Caminho codigo(ZAVEL_PASTA_CODIGO);
  ASSERT_GE(pastas.size(), 6u);
  EXPECT_EQ(pastas[0], codigo / "resources" / "fonts");
  EXPECT_EQ(pastas[1], codigo / "../resources/fonts");
  // The expected paths use the canonical working folder, so a temporary folder reached through a
  // link still compares equal.
  const Caminho atual = std::filesystem::canonical(trabalho.caminho());
  EXPECT_EQ(pastas[2], atual / "resources/fonts");
  EXPECT_EQ(pastas[3], atual / codigo.filename() / "resources/fonts");
  EXPECT_EQ(pastas[4], atual.parent_path() / "resources/fonts");
  EXPECT_NE(std::find(pastas.begin(), pastas.end(), Caminho("/resources/fonts")), pastas.end());
  // The two home folders come last, the share folder before .fonts.
  EXPECT_EQ(pastas[pastas.size() - 2], casa.caminho() / ".local" / "share" / "fonts");
  EXPECT_EQ(pastas.back(), casa.caminho() / ".fonts");
}

// The system lookup: Debian's fonts-liberation2 and fonts-dejavu-core are installed.
TEST(ResolverFicheiroFonte, EncontraFontesDoSistema) {
  const auto arial = resolver_ficheiro_fonte("Arial");
  ASSERT_TRUE(arial.has_value());
  EXPECT_THAT(arial->filename().string(),
              ::testing::AnyOf("arial.ttf", "LiberationSans-Regular.ttf"));
  const auto dejavu = resolver_ficheiro_fonte("DejaVu Sans");
  ASSERT_TRUE(dejavu.has_value());
  EXPECT_EQ(dejavu->filename(), "DejaVuSans.ttf");
  // Even a name that no font has resolves, through the fallback lists, as long as one of their
  // files is installed.
  EXPECT_TRUE(resolver_ficheiro_fonte("Nome Que Nao Existe").has_value());
}

}  // namespace
}  // namespace zavel::pdf
