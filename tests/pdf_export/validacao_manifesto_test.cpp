/*
 * Checks validar_manifesto by starting each case from one valid manifest, changing one or a few
 * fields, and comparing the first error message, or "" when the manifest passes. Cases that break
 * several fields at once fix the order of the checks. Version comes before output and pages, pages
 * before extension, page sizes before bookmarks and bookmarks before links. Within a stamp, size
 * and position come before font, and font before anchor. Two more suites pin tem_extensao_pdf on
 * Windows and POSIX style paths and retangulo_ligacao_invalido on non-finite, empty and oversize
 * rectangles.
 */
#include "pdf_export/validacao_manifesto.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "nome_caso.hpp"
#include "pdf_export/caixa_visivel.hpp"

namespace zavel::pdf_export {
namespace {

constexpr double INFINITO = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// A stamp every check accepts; cases change its fields through carimbo().
Carimbo carimbo_valido() {
  return {"p. 2", 10, 5, 9, "Arial", "", "#000000", "direita", "rodape"};
}

// Three pages (base, external with a stamp, external), a bookmark and a link: all valid.
Manifesto manifesto_valido() {
  Manifesto m;
  m.versao = VERSAO_MANIFESTO;
  m.saida = "C:\\saida\\processo.pdf";
  m.metadados = {"Processo", "", "", {}, "pt-PT", "zavel"};
  m.paginasBase = "base.pdf";
  // Page numbers run 1, 2, 3 in list order, which is what the numbering check expects.
  m.paginas = {Pagina{PaginaBase{1, 0}},
               Pagina{PaginaExterno{2, "e.pdf", 0, 210, 297, carimbo_valido()}},
               Pagina{PaginaExterno{3, "e.pdf", 1, 210, 297, std::nullopt}}};
  // A level-1 bookmark on page 1, within the three pages.
  m.marcadores = {{"Início", 1, 1, 0}};
  // A link from page 1 to page 3 over a rectangle with positive width and height.
  m.ligacoesIndice = {{1, {1, 2, 3, 4}, 3}};
  return m;
}

// std::get throws if that page is not external, so only indices 1 and 2 are used.
PaginaExterno& externo(Manifesto& m, std::size_t i) {
  return std::get<PaginaExterno>(m.paginas[i].conteudo);
}

// Dereferences the optional, so page 2's stamp must still be set.
Carimbo& carimbo(Manifesto& m) {
  return *externo(m, 1).carimbo;
}

struct Caso {
  const char* nome;
  std::function<void(Manifesto&)> mudar;
  const char* esperado;  // "" when the manifest passes
};

// Gives gtest a readable name for each case in its output.
void PrintTo(const Caso& caso, std::ostream* saida) {
  teste::escrever_nome_caso(caso.nome, saida);
}

class Validacao : public ::testing::TestWithParam<Caso> {};

TEST_P(Validacao, DaAPrimeiraMensagem) {
  Manifesto m = manifesto_valido();
  GetParam().mudar(m);
  const auto resultado = validar_manifesto(m);
  // An error compares by its message, and a pass compares as the empty string.
  EXPECT_EQ(resultado ? "" : resultado.erro(), GetParam().esperado);
}

// Positions are in mm, and 2^31 pt is about 757,590,000 mm. So 8e8 mm is about 2.27e9 pt and
// fails, while -7e8 mm is about -1.98e9 pt and passes. Floats just below 2^31 are 128 apart, so a
// stamp height from 2147483584 up rounds to 2^31. About 11.3 pt (4 mm) more puts 2147483573 past
// that line and leaves 2147483572 under it.
INSTANTIATE_TEST_SUITE_P(
    ValidarManifesto, Validacao,
    ::testing::Values(
        Caso{"valido", [](Manifesto&) {}, ""},
        Caso{"versao 2", [](Manifesto& m) { m.versao = 2; },
             "Versão de manifesto não suportada: 2"},
        Caso{"versao 0 antes de tudo",
             [](Manifesto& m) {
               m.versao = 0;
               m.saida = "";
               m.paginas.clear();
             },
             "Versão de manifesto não suportada: 0"},
        Caso{"saida vazia", [](Manifesto& m) { m.saida = ""; },
             "O caminho de saída e o título são obrigatórios"},
        Caso{"saida so com espacos", [](Manifesto& m) { m.saida = " \t\xE3\x80\x80"; },
             "O caminho de saída e o título são obrigatórios"},
        Caso{"titulo so com espacos", [](Manifesto& m) { m.metadados.titulo = "   "; },
             "O caminho de saída e o título são obrigatórios"},
        Caso{"sem paginas antes da extensao",
             [](Manifesto& m) {
               // Pages are checked before the output's extension.
               m.paginas.clear();
               m.saida = "a.txt";
             },
             "O manifesto não contém páginas"},
        Caso{"extensao .txt", [](Manifesto& m) { m.saida = "a.txt"; },
             "O ficheiro de saída tem de ter extensão .pdf"},
        Caso{"espaco depois de .pdf", [](Manifesto& m) { m.saida = "a.pdf "; },
             "O ficheiro de saída tem de ter extensão .pdf"},
        Caso{"paginas 1 e 3",
             [](Manifesto& m) { std::get<PaginaExterno>(m.paginas[1].conteudo).n = 3; },
             "Número de página inválido: esperado 2, recebido 3"},
        Caso{"comeca em 0", [](Manifesto& m) { m.paginas[0] = Pagina{PaginaBase{0, 0}}; },
             "Número de página inválido: esperado 1, recebido 0"},
        Caso{"altura 0", [](Manifesto& m) { externo(m, 1).alturaMm = 0; },
             "Dimensões inválidas na página 2"},
        Caso{"largura negativa", [](Manifesto& m) { externo(m, 2).larguraMm = -1; },
             "Dimensões inválidas na página 3"},
        Caso{"largura infinita", [](Manifesto& m) { externo(m, 1).larguraMm = INFINITO; },
             "Dimensões inválidas na página 2"},
        Caso{"altura NaN", [](Manifesto& m) { externo(m, 1).alturaMm = NAN_; },
             "Dimensões inválidas na página 2"},
        Caso{"tamanho do carimbo 0", [](Manifesto& m) { carimbo(m).tamanhoPt = 0; },
             "Posição ou tamanho de carimbo inválido na página 2"},
        Caso{"xMm NaN", [](Manifesto& m) { carimbo(m).xMm = NAN_; },
             "Posição ou tamanho de carimbo inválido na página 2"},
        Caso{"yMm infinito", [](Manifesto& m) { carimbo(m).yMm = -INFINITO; },
             "Posição ou tamanho de carimbo inválido na página 2"},
        Caso{"xMm negativo passa", [](Manifesto& m) { carimbo(m).xMm = -5; }, ""},
        // Finite, but beyond what a PDF number holds once written: the size (the font size
        // and the white box's height). A finite position is drawn inside the page's box.
        Caso{"tamanho 1e30 pt", [](Manifesto& m) { carimbo(m).tamanhoPt = 1e30; },
             "Posição ou tamanho de carimbo inválido na página 2"},
        Caso{"tamanho 2^31 pt", [](Manifesto& m) { carimbo(m).tamanhoPt = 2147483648.0; },
             "Posição ou tamanho de carimbo inválido na página 2"},
        // The size fits; the white box, 4 mm and a little taller, rounds to 2^31 as a float.
        Caso{"caixa branca de 2^31 pt",
             [](Manifesto& m) { carimbo(m).tamanhoPt = 2147483573.0; },
             "Posição ou tamanho de carimbo inválido na página 2"},
        Caso{"tamanho no limite passa", [](Manifesto& m) { carimbo(m).tamanhoPt = 2147483572.0; },
             ""},
        Caso{"xMm 1e20 passa", [](Manifesto& m) { carimbo(m).xMm = 1e20; }, ""},
        Caso{"yMm -8e8 passa", [](Manifesto& m) { carimbo(m).yMm = -8e8; }, ""},
        Caso{"yMm 1e308 passa", [](Manifesto& m) { carimbo(m).yMm = 1e308; }, ""},
        Caso{"tamanho enorme antes da fonte",
             [](Manifesto& m) {
               // The size is checked before the font name.
               carimbo(m).tamanhoPt = 1e30;
               carimbo(m).fonte = "";
             },
             "Posição ou tamanho de carimbo inválido na página 2"},
        Caso{"posicao antes da fonte",
             [](Manifesto& m) {
               // A negative size fails the position and size check, ahead of the empty font.
               carimbo(m).tamanhoPt = -1;
               carimbo(m).fonte = "";
             },
             "Posição ou tamanho de carimbo inválido na página 2"},
        Caso{"fonte com um espaco", [](Manifesto& m) { carimbo(m).fonte = " "; },
             "Nome de fonte vazio no carimbo da página 2"},
        Caso{"fonte antes da ancora",
             [](Manifesto& m) {
               // The font is checked before the anchor.
               carimbo(m).fonte = "";
               carimbo(m).ancora = "x";
             },
             "Nome de fonte vazio no carimbo da página 2"},
        Caso{"ancora Rodape", [](Manifesto& m) { carimbo(m).ancora = "Rodape"; },
             "Âncora inválida no carimbo da página 2"},
        Caso{"ancora com espaco", [](Manifesto& m) { carimbo(m).ancora = "margem "; },
             "Âncora inválida no carimbo da página 2"},
        Caso{"ancora margem", [](Manifesto& m) { carimbo(m).ancora = "margem"; }, ""},
        Caso{"sem ancora", [](Manifesto& m) { carimbo(m).ancora.reset(); }, ""},
        Caso{"texto, cor e alinhamento nao sao verificados",
             [](Manifesto& m) {
               // None of these fields fail validation, the empty external file and the empty base
               // path included.
               carimbo(m).texto = "";
               carimbo(m).cor = "azul";
               carimbo(m).alinhamento = "nenhum";
               carimbo(m).ficheiroFonte = "inexistente.ttf";
               externo(m, 1).ficheiro = "";
               m.paginasBase = "";
             },
             ""},
        Caso{"nivel 0", [](Manifesto& m) { m.marcadores[0].nivel = 0; },
             "Marcador inválido: Início"},
        Caso{"nivel 4", [](Manifesto& m) { m.marcadores[0].nivel = 4; },
             "Marcador inválido: Início"},
        Caso{"nivel 3 passa", [](Manifesto& m) { m.marcadores[0].nivel = 3; }, ""},
        Caso{"marcador na pagina 0", [](Manifesto& m) { m.marcadores[0].pagina = 0; },
             "Marcador inválido: Início"},
        Caso{"marcador depois da ultima",
             [](Manifesto& m) { m.marcadores.push_back({" título ", 2, 4, 0}); },
             "Marcador inválido:  título "},
        Caso{"marcador com yMm NaN", [](Manifesto& m) { m.marcadores[0].yMm = NAN_; },
             "Marcador inválido: Início"},
        // Finite, but in points beyond what a PDF number holds ("-inf", or a 21-digit
        // integer, in the file); the bound is the written pieces' one.
        Caso{"marcador a 1e308 mm", [](Manifesto& m) { m.marcadores[0].yMm = 1e308; },
             "Posição inválida no marcador Início"},
        Caso{"marcador a -1e20 mm", [](Manifesto& m) { m.marcadores[0].yMm = -1e20; },
             "Posição inválida no marcador Início"},
        Caso{"marcador a 8e8 mm", [](Manifesto& m) { m.marcadores[0].yMm = 8e8; },
             "Posição inválida no marcador Início"},
        Caso{"marcador a -7e8 mm passa", [](Manifesto& m) { m.marcadores[0].yMm = -7e8; }, ""},
        Caso{"marcador mau antes da posicao",
             [](Manifesto& m) { m.marcadores[0] = {"Início", 0, 1, 1e308}; },
             "Marcador inválido: Início"},
        Caso{"ligacao a 1e308 mm",
             [](Manifesto& m) { m.ligacoesIndice[0].retanguloMm = {1e308, 2, 3, 4}; },
             "Ligação do índice inválida"},
        Caso{"ligacao para P + 1", [](Manifesto& m) { m.ligacoesIndice[0].paginaDestino = 4; },
             "Ligação do índice inválida"},
        Caso{"ligacao a partir da 0", [](Manifesto& m) { m.ligacoesIndice[0].paginaOrigem = 0; },
             "Ligação do índice inválida"},
        Caso{"ligacao com largura 0",
             [](Manifesto& m) { m.ligacoesIndice[0].retanguloMm = {1, 2, 0, 4}; },
             "Ligação do índice inválida"},
        Caso{"pagina antes do marcador",
             [](Manifesto& m) {
               // A page-size error wins over the bad bookmark level and the bad link.
               externo(m, 1).alturaMm = 0;
               m.marcadores[0].nivel = 9;
               m.ligacoesIndice[0].paginaDestino = 9;
             },
             "Dimensões inválidas na página 2"},
        Caso{"marcador antes da ligacao",
             [](Manifesto& m) {
               // A bookmark error wins over the bad link.
               m.marcadores[0].nivel = 9;
               m.ligacoesIndice[0].paginaDestino = 9;
             },
             "Marcador inválido: Início"},
        Caso{"varias ligacoes e marcadores na mesma pagina",
             [](Manifesto& m) {
               // Several bookmarks and links on the same page are allowed.
               m.marcadores.push_back({"Outro", 2, 1, 0});
               m.ligacoesIndice.push_back({1, {0, 0, 1, 1}, 3});
             },
             ""}));

// One output path and whether tem_extensao_pdf should accept it.
struct Saida {
  const char* caminho;
  bool pdf;
};

void PrintTo(const Saida& caso, std::ostream* saida) {
  teste::escrever_nome_caso(caso.caminho, saida);
}

class ExtensaoDaSaida : public ::testing::TestWithParam<Saida> {};

TEST_P(ExtensaoDaSaida, SoOFicheiroComExtensaoPdf) {
  EXPECT_EQ(tem_extensao_pdf(GetParam().caminho), GetParam().pdf);
}

// The check ignores case and looks at the last named component, skipping trailing separators or a
// final ".". It refuses a name that is only ".pdf", a trailing "..", a bare drive or root, a share
// root, and anything after the extension, a trailing space included.
INSTANTIATE_TEST_SUITE_P(
    ValidarManifesto, ExtensaoDaSaida,
    ::testing::Values(Saida{"a.pdf", true}, Saida{"doc.PDF", true}, Saida{"doc.Pdf", true},
                      Saida{"C:\\pasta\\doc.pdf", true}, Saida{"C:/pasta/doc.pdf", true},
                      Saida{"pasta\\sub/doc.pdf", true}, Saida{"doc.pdf\\", true},
                      Saida{"doc.pdf/.", true}, Saida{"..pdf", true}, Saida{"C:doc.pdf", true},
                      Saida{"\\\\servidor\\partilha\\doc.pdf", true}, Saida{".pdf", false},
                      Saida{"pasta/.pdf", false}, Saida{"doc.pdf.bak", false}, Saida{"doc", false},
                      Saida{"doc.", false}, Saida{"doc.pdfx", false}, Saida{"doc.pdf ", false},
                      Saida{"pasta.pdf/..", false}, Saida{"pasta.pdf\\..\\", false},
                      Saida{"C:", false}, Saida{"C:\\", false}, Saida{"/", false},
                      Saida{".", false}, Saida{"", false},
                      Saida{"\\\\servidor\\partilha.pdf", false}, Saida{"doc.pd\xC3\xA9", false}));

TEST(RetanguloLigacaoInvalido, QuandoNaoFinitoOuSemArea) {
  // Any finite rectangle with positive width and height passes, negative corners included.
  EXPECT_FALSE(retangulo_ligacao_invalido({0, 0, 1, 1}));
  EXPECT_FALSE(retangulo_ligacao_invalido({-5, -5, 0.1, 0.1}));
  EXPECT_TRUE(retangulo_ligacao_invalido({NAN_, 0, 1, 1}));
  EXPECT_TRUE(retangulo_ligacao_invalido({0, INFINITO, 1, 1}));
  // A zero or negative width or height leaves no area.
  EXPECT_TRUE(retangulo_ligacao_invalido({0, 0, 0, 1}));
  EXPECT_TRUE(retangulo_ligacao_invalido({0, 0, 1, -1}));
  EXPECT_TRUE(retangulo_ligacao_invalido({0, 0, INFINITO, 1}));
  EXPECT_TRUE(retangulo_ligacao_invalido({0, 0, 1, NAN_}));
}

// In points, each edge and side must be a number a PDF holds: below 2^31 (757,590,000 mm and
// a little), also once rounded to a 32-bit float.
TEST(RetanguloLigacaoInvalido, QuandoEmPontosNaoCabeNumPdf) {
  // 2^31 points expressed in millimetres, the first size that no longer fits.
  const double limite_mm = 2147483648.0 / PT_POR_MM;
  // 7e8 mm is about 1.98e9 pt, under 2^31 (about 2.147e9), so each value alone fits; 7e8 + 7e8 mm
  // is about 3.97e9 pt, which is why the sum case below fails.
  EXPECT_FALSE(retangulo_ligacao_invalido({-7e8, -7e8, 1, 1}));
  EXPECT_FALSE(retangulo_ligacao_invalido({0, 0, 7e8, 7e8}));
  EXPECT_TRUE(retangulo_ligacao_invalido({1e308, 0, 1, 1}));
  EXPECT_TRUE(retangulo_ligacao_invalido({0, -1e20, 1, 1}));
  // 1e39 mm is far beyond 2^31 points, and beyond a float's range as well.
  EXPECT_TRUE(retangulo_ligacao_invalido({0, 0, 1e39, 1}));
  // Exactly 2^31 pt is already out, so the bound is strict.
  EXPECT_TRUE(retangulo_ligacao_invalido({0, 0, 1, limite_mm}));
  // Each fits, their sum (the far edge) does not.
  EXPECT_TRUE(retangulo_ligacao_invalido({7e8, 0, 7e8, 1}));
}

}  // namespace
}  // namespace zavel::pdf_export
