/*
 * Tests the geometry that keeps the main window reachable. It checks whether a window shows enough
 * of itself on some monitor, where a window is centred on a monitor, and the unmaximize-then-move
 * sequence on a fake window. The visibility cases pin each threshold one pixel either side and
 * include 32-bit extremes that must not overflow.
 */
#include "shell/ecras/monitores.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "shell/janela_falsa.hpp"

namespace zavel::shell {
namespace {

const Monitor ECRA{{0, 0}, {1920, 1080}};
const Monitor ESQUERDA{{-1280, 0}, {1280, 1024}};

// One visibility case; nome is only for reporting.
struct CasoVisivel {
  const char* nome;
  Posicao posicao;
  Tamanho tamanho;
  std::vector<Monitor> monitores;
  bool visivel;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const CasoVisivel& caso, std::ostream* saida) {
  *saida << caso.nome;
}

class JanelaVisivel : public ::testing::TestWithParam<CasoVisivel> {};

TEST_P(JanelaVisivel, PrecisaDe96PxDeLarguraE32DaFaixaDeCima) {
  const auto& caso = GetParam();
  EXPECT_EQ(janela_visivel_em_monitor(caso.posicao, caso.tamanho, caso.monitores), caso.visivel);
}

// Limits for the overflow cases: positions are signed 32-bit and sizes unsigned 32-bit.
constexpr std::int32_t MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN32 = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t MAXU32 = std::numeric_limits<std::uint32_t>::max();

// Pairs sit one pixel either side of a threshold. x 1825 leaves 1920 − 1825 = 95 px and x 1824
// leaves 96; y 1049 leaves 31 px of the strip and y 1048 leaves 32. Overlaps on two monitors are
// not added: -90..90 has only 90 px on each.
INSTANTIATE_TEST_SUITE_P(
    Monitores, JanelaVisivel,
    ::testing::Values(
        CasoVisivel{"inteira", {100, 100}, {800, 600}, {ECRA}, true},
        CasoVisivel{"so_95px_a_direita", {1825, 100}, {800, 600}, {ECRA}, false},
        CasoVisivel{"96px_a_direita", {1824, 100}, {800, 600}, {ECRA}, true},
        CasoVisivel{"so_95px_a_esquerda", {-705, 100}, {800, 600}, {ECRA}, false},
        CasoVisivel{"96px_a_esquerda", {-704, 100}, {800, 600}, {ECRA}, true},
        CasoVisivel{"10px_abaixo_do_fundo", {100, 1090}, {800, 600}, {ECRA}, false},
        CasoVisivel{"so_31px_da_faixa", {100, 1049}, {800, 600}, {ECRA}, false},
        CasoVisivel{"32px_da_faixa", {100, 1048}, {800, 600}, {ECRA}, true},
        // Only the top 64 px count: a window whose title strip is above the monitor is lost
        // although most of it is on screen.
        CasoVisivel{"faixa_acima_do_monitor", {100, -40}, {800, 600}, {ECRA}, false},
        CasoVisivel{"faixa_32px_dentro", {100, -32}, {800, 600}, {ECRA}, true},
        CasoVisivel{"janela_baixa_toda_a_faixa", {100, 1050}, {800, 30}, {ECRA}, false},
        CasoVisivel{"monitor_desligado", {2500, 100}, {800, 600}, {ECRA}, false},
        CasoVisivel{"no_segundo_monitor", {-1000, 100}, {800, 600}, {ECRA, ESQUERDA}, true},
        CasoVisivel{"entre_dois_sem_96_em_nenhum", {-90, 100}, {180, 600}, {ECRA, ESQUERDA}, false},
        CasoVisivel{"sem_monitores", {0, 0}, {800, 600}, {}, false},
        CasoVisivel{"extremos_sem_transbordar", {MAX32, MAX32}, {MAXU32, MAXU32}, {ECRA}, false},
        CasoVisivel{"extremos_negativos", {MIN32, 100}, {MAXU32, MAXU32}, {ECRA}, true}));

// Offsets are (monitor − window)/2, floored, so (1920−801)/2 = 559. A side larger than the monitor
// puts the window at the monitor's origin on that axis, and a result beyond int32 saturates.
TEST(PosicaoCentrada, NoMeioOuNoCantoQuandoMaior) {
  EXPECT_EQ(posicao_centrada({800, 600}, ECRA).x, 560);
  EXPECT_EQ(posicao_centrada({800, 600}, ECRA).y, 240);
  EXPECT_EQ(posicao_centrada({801, 601}, ECRA).x, 559);  // halves round down
  EXPECT_EQ(posicao_centrada({801, 601}, ECRA).y, 239);
  EXPECT_EQ(posicao_centrada({2000, 600}, ECRA).x, 0);
  EXPECT_EQ(posicao_centrada({2000, 600}, ECRA).y, 240);
  EXPECT_EQ(posicao_centrada({800, 2000}, ESQUERDA).x, -1040);
  EXPECT_EQ(posicao_centrada({800, 2000}, ESQUERDA).y, 0);
  const Monitor longe{{MAX32 - 10, MIN32}, {MAXU32, MAXU32}};
  EXPECT_EQ(posicao_centrada({10, 10}, longe).x, MAX32);  // saturated
  EXPECT_EQ(posicao_centrada({10, 10}, longe).y, MIN32 + static_cast<std::int32_t>(MAXU32 / 2 - 5));
}

// The size is read after unmaximizing: 1000×500 gives (1920−1000)/2 = 460 and (1080−500)/2 = 290.
TEST(CentrarJanela, DesmaximizaELeOTamanhoOutraVez) {
  teste::JanelaFalsa janela;
  janela.esta_maximizada = true;
  janela.tamanho = {1000, 500};
  ASSERT_TRUE(centrar_janela_no_monitor(janela, true, ECRA));
  EXPECT_EQ(janela.chamadas, (std::vector<std::string>{"desmaximizar", "definir_posicao 460,290"}));
}

// The boolean argument requests the unmaximize even for a window not flagged as maximized. Its
// failure is returned as is and nothing follows it. Size reads are not recorded, so an empty call
// list means no position was set.
TEST(CentrarJanela, APrimeiraFalhaTermina) {
  teste::JanelaFalsa janela;
  janela.falhas["desmaximizar"] = "sem gestor de janelas";
  auto r = centrar_janela_no_monitor(janela, true, ECRA);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erro(), "sem gestor de janelas");
  EXPECT_EQ(janela.chamadas, std::vector<std::string>{"desmaximizar"});

  teste::JanelaFalsa sem_tamanho;
  sem_tamanho.falhas["tamanho_exterior"] = "sem tamanho";
  ASSERT_FALSE(centrar_janela_no_monitor(sem_tamanho, false, ECRA));
  EXPECT_TRUE(sem_tamanho.chamadas.empty());
}

}  // namespace
}  // namespace zavel::shell
