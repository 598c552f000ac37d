/*
 * Tests the start-up hand-over from the loading screen to the main window, using fake windows and
 * a clock that the test drives by hand. The main window is revealed at once when the destination
 * page finishes loading two seconds or more after the loading screen appeared. Otherwise a delay
 * thread sleeps the remainder and posts the reveal to the main loop. The tests also check the
 * offline page shown on an allowed failed navigation, the scripts installed on each destination
 * load, the version text pushed into the loading screen, the recentring of a window lost off every
 * monitor, and the line written when any step fails.
 */
#include "shell/ecras/apresentacao.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "shell/janela_falsa.hpp"

namespace zavel::shell {
namespace {

using namespace std::chrono_literals;
using teste::JanelaFalsa;

// Address passed as the navigated destination; the offline page is loaded under it.
const std::string DESTINO = "https://espaco.velto.pt/";

// True only when a recorded call equals the whole string, so calls with arguments must be given
// with their exact text.
bool contem(const std::vector<std::string>& chamadas, const std::string& chamada) {
  return std::find(chamadas.begin(), chamadas.end(), chamada) != chamadas.end();
}

// Start-up with a clock, threads and a main loop that the test drives by hand.
struct Arranque : ::testing::Test {
  // Fake windows shared with the context, so the test reads back what the code did to each.
  std::shared_ptr<JanelaFalsa> carregamento = std::make_shared<JanelaFalsa>();
  std::shared_ptr<JanelaFalsa> principal = std::make_shared<JanelaFalsa>();
  std::shared_ptr<ContextoEcras> contexto = std::make_shared<ContextoEcras>();
  // Fake clock starting at the epoch; only the test and the fake sleep move it.
  RelogioMonotono::time_point agora{};
  // Delay-thread bodies are queued instead of run, so each test decides when a delay passes.
  std::vector<std::function<void()>> fios;
  // Each duration a delay thread slept, in order: what was left of the two seconds.
  std::vector<RelogioMonotono::duration> dormidas;
  // Tasks posted to the main loop, held until correr_fios_e_tarefas runs them.
  std::vector<std::function<void()>> tarefas_principais;
  // When non-empty, starting a thread fails with this text.
  std::string falha_fio;
  // When non-empty, posting to the main loop fails with this text.
  std::string falha_publicar;

  Arranque() {
    contexto->carregamento = carregamento;
    contexto->principal = principal;
    contexto->tempo.agora = [this] { return agora; };
    // Queues the body rather than starting a thread, unless a failure is armed.
    contexto->tempo.iniciar_fio = [this](std::function<void()> corpo) -> Resultado<void> {
      if (!falha_fio.empty()) return falha(falha_fio);
      fios.push_back(std::move(corpo));
      return {};
    };
    // Sleeping advances the fake clock, so time read after the delay matches a real wait.
    contexto->tempo.dormir = [this](RelogioMonotono::duration d) {
      dormidas.push_back(d);
      agora += d;
    };
    contexto->tempo.publicar_no_principal = [this](std::function<void()> t) -> Resultado<void> {
      if (!falha_publicar.empty()) return falha(falha_publicar);
      tarefas_principais.push_back(std::move(t));
      return {};
    };
  }

  // Runs the waiting delay threads, then what they posted to the main loop.
  void correr_fios_e_tarefas() {
    // Threads run first because each one posts its reveal task. std::exchange empties each queue,
    // so a later call runs only what was queued after this one.
    for (auto fio : std::exchange(fios, {})) fio();
    for (auto tarefa : std::exchange(tarefas_principais, {})) tarefa();
  }

  // Revealed means the main window got a show call, whatever else failed.
  bool revelada() const { return contem(principal->chamadas, "mostrar"); }

  // The main window's window operations, without its scripts.
  std::vector<std::string> operacoes_principal() const {
    std::vector<std::string> operacoes;
    std::copy_if(principal->chamadas.begin(), principal->chamadas.end(),
                 std::back_inserter(operacoes),
                 [](const std::string& c) { return c != "avaliar_script"; });
    return operacoes;
  }

  // Simulates the destination finishing: a completed successful navigation, then the load event
  // that installs the page scripts.
  void pagina_principal_carregada() {
    contexto->flags->navegacao_em_curso = true;  // allowed by the policy
    tratar_navegacao_concluida(contexto, true, DESTINO);
    tratar_carregamento_destino(contexto);
  }
};

// Screen shown at 0 and page ready at 500 ms: the window is not revealed yet. One thread sleeps
// 2000 − 500 = 1500 ms, posts the reveal, and the loading screen is then closed.
TEST_F(Arranque, PaginaProntaMeioSegundoDepoisEsperaOResto) {
  tratar_carregamento_ecra(contexto);
  EXPECT_EQ(carregamento->chamadas, std::vector<std::string>{"mostrar"});
  agora += 500ms;
  pagina_principal_carregada();
  EXPECT_FALSE(revelada());
  ASSERT_EQ(fios.size(), 1u);
  correr_fios_e_tarefas();
  EXPECT_EQ(dormidas, std::vector<RelogioMonotono::duration>{1500ms});
  EXPECT_EQ(operacoes_principal(),
            (std::vector<std::string>{"mostrar", "focar"}));  // on screen: not moved
  EXPECT_EQ(carregamento->chamadas, (std::vector<std::string>{"mostrar", "fechar"}));
}

// At 3 s the two seconds are already over, so the reveal is immediate and no thread is started.
TEST_F(Arranque, PaginaProntaTresSegundosDepoisRevelaLogo) {
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  pagina_principal_carregada();
  EXPECT_TRUE(revelada());
  EXPECT_TRUE(fios.empty());
}

// At exactly 2 s nothing remains to wait, matching atraso_restante(2s) being empty.
TEST_F(Arranque, ExatamenteDoisSegundosDepoisRevelaLogo) {
  tratar_carregamento_ecra(contexto);
  agora += 2s;
  pagina_principal_carregada();
  EXPECT_TRUE(revelada());
}

// The wait is counted from the screen, not the page. A page ready before the screen appeared makes
// the later screen load start a thread that sleeps the full 2 s.
TEST_F(Arranque, PaginaProntaAntesDoEcraEsperaDoisSegundosDoEcra) {
  pagina_principal_carregada();
  agora += 1s;
  EXPECT_FALSE(revelada());
  tratar_carregamento_ecra(contexto);
  EXPECT_FALSE(revelada());
  correr_fios_e_tarefas();
  EXPECT_EQ(dormidas, std::vector<RelogioMonotono::duration>{2s});
  EXPECT_TRUE(revelada());
}

// A loading screen that fails to show writes a line, and a ready page is then revealed without any
// thread.
TEST_F(Arranque, EcraQueNaoSePodeMostrarNaoFazEsperar) {
  carregamento->falhas["mostrar"] = "sem ecrã";
  testing::internal::CaptureStderr();
  tratar_carregamento_ecra(contexto);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível apresentar o ecrã de carregamento: sem ecrã\n");
  pagina_principal_carregada();
  EXPECT_TRUE(revelada());
  EXPECT_TRUE(fios.empty());
}

// A second screen load shows it again but keeps the first start time. The page at 1.5 s therefore
// sleeps 2 − 1.5 = 500 ms.
TEST_F(Arranque, SegundoCarregamentoDoEcraMostraOutraVezSemMudarOEstado) {
  tratar_carregamento_ecra(contexto);
  agora += 1s;
  tratar_carregamento_ecra(contexto);
  EXPECT_EQ(carregamento->chamadas, (std::vector<std::string>{"mostrar", "mostrar"}));
  agora += 500ms;
  pagina_principal_carregada();
  correr_fios_e_tarefas();
  EXPECT_EQ(dormidas, std::vector<RelogioMonotono::duration>{500ms});  // from the first load
}

// A failure while navegacao_em_curso is set, after the two seconds, replaces the page with the
// offline document and reveals the window.
TEST_F(Arranque, NavegacaoFalhadaMostraOEcraSemLigacaoERevela) {
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  contexto->flags->navegacao_em_curso = true;
  tratar_navegacao_concluida(contexto, false, DESTINO);
  // The offline page under the failed address, so that a reload retries it.
  EXPECT_TRUE(contem(principal->chamadas, "carregar_html_alternativo " + DESTINO));
  ASSERT_EQ(principal->documentos.size(), 1u);
  EXPECT_NE(principal->documentos[0].find("Sem ligação à Internet"), std::string::npos);
  EXPECT_TRUE(revelada());
  // A second report of the same failure shows nothing more.
  tratar_navegacao_concluida(contexto, false, DESTINO);
  EXPECT_EQ(principal->documentos.size(), 1u);
  // The offline page's own load gets its retry, neither the monitor nor the version probe.
  tratar_carregamento_destino(contexto);
  ASSERT_EQ(principal->scripts.size(), 1u);
  EXPECT_NE(principal->scripts[0].find("mirot-retry"), std::string::npos);
  EXPECT_EQ(principal->scripts[0].find("definir_versao_velto"), std::string::npos);
  EXPECT_EQ(principal->scripts[0].find("document.write"), std::string::npos);
  // The next page is a page again.
  tratar_carregamento_destino(contexto);
  // The offline page's own load was handled specially, so this load adds the monitor and the
  // probe: two scripts on top of the retry.
  EXPECT_EQ(principal->scripts.size(), 3u);
}

// If the offline page cannot be loaded, a line is written and no offline document is remembered,
// yet the reveal still happens.
TEST_F(Arranque, EcraSemLigacaoQueNaoCarregaEscreveLinhaERevelaNaMesma) {
  principal->falhas["carregar_html_alternativo"] = "vista destruída";
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  contexto->flags->navegacao_em_curso = true;
  testing::internal::CaptureStderr();
  tratar_navegacao_concluida(contexto, false, DESTINO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível apresentar o ecrã sem ligação: vista destruída\n");
  EXPECT_TRUE(revelada());
  EXPECT_FALSE(contexto->documento_sem_ligacao);
}

// Without navegacao_em_curso the failure is ignored. There is no offline page and, with no page
// ready, no reveal.
TEST_F(Arranque, FalhaDeNavegacaoNaoPermitidaNaoMostraNada) {
  tratar_carregamento_ecra(contexto);
  tratar_navegacao_concluida(contexto, false, DESTINO);
  EXPECT_TRUE(principal->documentos.empty());
  EXPECT_FALSE(revelada());
}

// The destination load adds the offline monitor first and the version probe second, and it clears
// navegacao_em_curso.
TEST_F(Arranque, CarregamentoDoDestinoInstalaMonitorESonda) {
  pagina_principal_carregada();
  ASSERT_EQ(principal->scripts.size(), 2u);
  EXPECT_NE(principal->scripts[0].find("'offline'"), std::string::npos);
  EXPECT_NE(principal->scripts[1].find("definir_versao_velto"), std::string::npos);
  EXPECT_FALSE(contexto->flags->navegacao_em_curso);
}

// Both script failures are written in install order, and neither stops the reveal.
TEST_F(Arranque, ScriptsQueFalhamEscrevemLinhaESeguem) {
  principal->falhas["avaliar_script"] = "vista destruída";
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  testing::internal::CaptureStderr();
  pagina_principal_carregada();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível instalar o monitor de ligação: vista destruída\n"
            "Não foi possível obter a versão do Velto: vista destruída\n");
  EXPECT_TRUE(revelada());
}

// Repeated ready pages and a direct apresentar_janela_principal call still show the window only
// once.
TEST_F(Arranque, ARevelacaoCorreUmaVez) {
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  pagina_principal_carregada();
  pagina_principal_carregada();
  apresentar_janela_principal(*contexto);
  EXPECT_EQ(std::count(principal->chamadas.begin(), principal->chamadas.end(), "mostrar"), 1);
}

// A refused show leaves apresentacao_feita unset and the loading screen alive, so something stays
// on screen.
TEST_F(Arranque, MostrarFalhadoDeixaOEcraDeCarregamento) {
  principal->falhas["mostrar"] = "recusado";
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  testing::internal::CaptureStderr();
  pagina_principal_carregada();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível apresentar a janela principal: recusado\n");
  EXPECT_FALSE(contexto->flags->apresentacao_feita);
  EXPECT_TRUE(carregamento->viva);
}

// Focus, close and destroy failures each write their own line in that order. The destroy is still
// attempted after the close fails.
TEST_F(Arranque, FocoEFechoFalhadosEscrevemLinhas) {
  principal->falhas["focar"] = "f";
  carregamento->falhas["fechar"] = "c";
  carregamento->falhas["destruir"] = "d";
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  testing::internal::CaptureStderr();
  pagina_principal_carregada();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível focar a janela principal: f\n"
            "Não foi possível fechar o ecrã de carregamento: c\n"
            "Não foi possível remover o ecrã de carregamento: d\n");
}

// Screen and page at the same instant start a thread. Posting its reveal fails, so a line is
// written, apresentacao_agendada is cleared and the window stays hidden.
TEST_F(Arranque, PublicacaoFalhadaRepoeOAgendamento) {
  tratar_carregamento_ecra(contexto);
  pagina_principal_carregada();
  falha_publicar = "ciclo terminado";
  testing::internal::CaptureStderr();
  correr_fios_e_tarefas();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível agendar a apresentação da janela principal: ciclo terminado\n");
  EXPECT_FALSE((*contexto->estado->bloquear())->apresentacao_agendada);
  EXPECT_FALSE(revelada());
}

// When no delay thread can start, a line is written and the reveal happens at once instead of
// never.
TEST_F(Arranque, SemFioDeAtrasoRevelaLogo) {
  falha_fio = "sem recursos";
  tratar_carregamento_ecra(contexto);
  testing::internal::CaptureStderr();
  pagina_principal_carregada();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível agendar a apresentação da janela principal: sem recursos\n");
  EXPECT_TRUE(revelada());
}

// The guard taken in the try is destroyed while the exception unwinds, which leaves the state
// poisoned. From then on both the screen load and the version setter report it.
TEST_F(Arranque, EstadoEnvenenadoNaoRevela) {
  // Break the lock as a failing holder would.
  try {
    auto g = contexto->estado->bloquear();
    throw 1;
  } catch (int) {
  }
  testing::internal::CaptureStderr();
  tratar_carregamento_ecra(contexto);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível atualizar o estado do ecrã de carregamento: mutex envenenado\n");
  auto r = definir_versao_velto(*contexto, std::string("1.0"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erro(), "Não foi possível atualizar o estado do arranque: mutex envenenado");
}

// The main window off every monitor, maximized: unmaximized, centred on the primary monitor and
// maximized again before it is shown.
TEST_F(Arranque, JanelaForaDosMonitoresVoltaAoPrincipal) {
  // At x 5000 the window overlaps neither monitor. Centring on the primary gives (1920−800)/2 =
  // 560 and (1080−600)/2 = 240, with an unmaximize before and a maximize after, all ahead of the
  // show.
  principal->posicao = {5000, 100};
  principal->esta_maximizada = true;
  principal->tamanho = {800, 600};
  principal->lista_monitores = {Monitor{{-1280, 0}, {1280, 1024}}, Monitor{{0, 0}, {1920, 1080}}};
  principal->principal = Monitor{{0, 0}, {1920, 1080}};
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  pagina_principal_carregada();
  EXPECT_EQ(operacoes_principal(),
            (std::vector<std::string>{"desmaximizar", "definir_posicao 560,240", "maximizar",
                                      "mostrar", "focar"}));
}

// With no primary monitor the first listed one is used: -1280 + (1280−800)/2 = -1040 and
// (1024−600)/2 = 212, which fits an 800×600 window.
TEST_F(Arranque, SemMonitorPrincipalUsaOPrimeiro) {
  principal->posicao = {5000, 100};
  principal->lista_monitores = {Monitor{{-1280, 0}, {1280, 1024}}};
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  pagina_principal_carregada();
  EXPECT_TRUE(contem(principal->chamadas, "definir_posicao -1040,212"));
}

// Re-maximizing is still tried after setting the position fails. Its line comes first, the
// position failure is written after, and the reveal goes ahead.
TEST_F(Arranque, CentrarEMaximizarFalhadosEscrevemAsDuasLinhas) {
  principal->posicao = {5000, 100};
  principal->esta_maximizada = true;
  principal->falhas["definir_posicao"] = "posição recusada";
  principal->falhas["maximizar"] = "sem gestor";
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  testing::internal::CaptureStderr();
  pagina_principal_carregada();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível restaurar o estado maximizado: sem gestor\n"
            "Não foi possível corrigir a posição da janela principal: posição recusada\n");
  EXPECT_TRUE(revelada());  // the check never stops the reveal
}

TEST_F(Arranque, PosicaoIndisponivelEscreveLinhaESegue) {
  // A display server that gives no window positions.
  principal->falhas["posicao_exterior"] = "posição desconhecida";
  // An unreadable position gives one line and no move; the window is still revealed.
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  testing::internal::CaptureStderr();
  pagina_principal_carregada();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Não foi possível corrigir a posição da janela principal: posição desconhecida\n");
  EXPECT_TRUE(revelada());
}

TEST_F(Arranque, VersaoAntesDoEcraEMostradaQuandoEleCarrega) {
  // A version given before the screen loads is stored trimmed and pushed as a script once the
  // screen loads.
  ASSERT_TRUE(definir_versao_velto(*contexto, std::string(" 3.2.1 ")));
  EXPECT_TRUE(carregamento->scripts.empty());
  tratar_carregamento_ecra(contexto);
  EXPECT_EQ(carregamento->scripts,
            std::vector<std::string>{"window.definirVersaoVelto(\"3.2.1\");"});
}

// No version is shown as the fixed "Não comunicada" text, while versao_comunicada records that an
// answer came.
TEST_F(Arranque, VersaoDepoisDoEcraEMostradaLogo) {
  tratar_carregamento_ecra(contexto);
  ASSERT_TRUE(definir_versao_velto(*contexto, std::nullopt));
  EXPECT_EQ(carregamento->scripts,
            std::vector<std::string>{"window.definirVersaoVelto(\"Não comunicada\");"});
  auto estado = contexto->estado->bloquear();
  EXPECT_TRUE((*estado)->versao_comunicada);
  EXPECT_EQ((*estado)->versao_velto, std::nullopt);
}

// After the reveal the loading screen is gone, so the version is only stored.
TEST_F(Arranque, VersaoDepoisDaRevelacaoSoEGuardada) {
  tratar_carregamento_ecra(contexto);
  agora += 3s;
  pagina_principal_carregada();
  ASSERT_FALSE(carregamento->viva);
  ASSERT_TRUE(definir_versao_velto(*contexto, std::string("9")));
  EXPECT_TRUE(carregamento->scripts.empty());
  EXPECT_EQ((*contexto->estado->bloquear())->versao_velto, "9");
}

// A version with a line break is refused, and the earlier value stays.
TEST_F(Arranque, VersaoInvalidaNaoMudaNada) {
  ASSERT_TRUE(definir_versao_velto(*contexto, std::string("1")));
  auto r = definir_versao_velto(*contexto, std::string("1\n2"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erro(), "A versão comunicada pelo Velto é inválida");
  EXPECT_EQ((*contexto->estado->bloquear())->versao_velto, "1");
}

// When the screen cannot run the script the error is returned, yet the value has already been
// stored.
TEST_F(Arranque, VersaoQueNaoSePodeMostrarEAResposta) {
  tratar_carregamento_ecra(contexto);
  carregamento->falhas["avaliar_script"] = "vista destruída";
  auto r = definir_versao_velto(*contexto, std::string("1"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erro(), "Não foi possível apresentar a versão do Velto: vista destruída");
  EXPECT_EQ((*contexto->estado->bloquear())->versao_velto, "1");  // stored all the same
}

// The result is two seconds minus the elapsed time, and empty once nothing is left. A negative
// elapsed time is treated as zero, so the wait never exceeds 2 s.
TEST(AtrasoRestante, OQueFaltaDosDoisSegundos) {
  EXPECT_EQ(atraso_restante(0ms), RelogioMonotono::duration(2s));
  EXPECT_EQ(atraso_restante(1999ms), RelogioMonotono::duration(1ms));
  EXPECT_EQ(atraso_restante(2s), std::nullopt);
  EXPECT_EQ(atraso_restante(-5s), RelogioMonotono::duration(2s));  // a clock that went back
}

}  // namespace
}  // namespace zavel::shell
