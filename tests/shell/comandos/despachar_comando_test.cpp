/*
 * Tests despachar_comando against the command table. Names outside the table are not handled and
 * get no answer, and argument errors use fixed texts. Failures and exceptions in a body become one
 * error answer. Tasks run outside the call, the synchronous commands are answered in arrival order
 * from the serial queue, and the export status and cancel commands are answered at once. Banco
 * supplies fake services that queue tasks and record window calls, and despachar runs the queued
 * tasks right after dispatching, so the answers a test sees include those from tasks.
 */
#include "shell/comandos/despachar_comando.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/comandos/tabela_comandos.hpp"

namespace zavel::shell {
namespace {

using json::Json;

// Services whose tasks wait in a list until the test runs them, and whose window bodies
// record what they were given.
struct Banco {
  // Work handed to executar_tarefa waits here until a test runs it, so a test can see what was
  // answered before and after the task.
  std::vector<std::function<void()>> tarefas;
  std::vector<std::string> chamadas;
  // When true, executar_tarefa fails like a full pool, to check that the refusal itself is
  // answered.
  bool recusar_tarefas = false;

  // Each call builds fresh services whose lambdas capture this, so the Banco must outlive every
  // request dispatched with them.
  std::shared_ptr<const ServicosComandos> servicos() {
    auto s = std::make_shared<ServicosComandos>();
    s->executar_tarefa = [this](std::function<void()> t) -> Resultado<void> {
      if (recusar_tarefas) return falha("pool cheio");
      tarefas.push_back(std::move(t));
      return {};
    };
    // Both selectors answer an empty optional, standing for a dialog closed without a choice; the
    // page receives it as null.
    s->seletores.pasta = []() -> Resultado<std::optional<std::string>> {
      return std::optional<std::string>{};
    };
    s->seletores.ficheiro = [](const FiltroFicheiros&) -> Resultado<std::optional<std::string>> {
      return std::optional<std::string>{};
    };
    s->janela.confirmar_rececao_pedido_fecho = [this](std::uint64_t n) -> Resultado<void> {
      chamadas.push_back("confirmar " + std::to_string(n));
      return {};
    };
    s->janela.registar_escuta_pedido_fecho = [this](bool ativo) -> Resultado<void> {
      chamadas.push_back(ativo ? "registar true" : "registar false");
      return {};
    };
    s->janela.definir_versao_velto = [this](const std::optional<std::string>& v) {
      chamadas.push_back("versao " + v.value_or("(nenhuma)"));
      return Resultado<void>{};
    };
    s->janela.imprimir_para_pdf = [this](const std::string& caminho, const Json* opcoes) {
      chamadas.push_back("imprimir " + caminho + " " + (opcoes ? opcoes->dump() : "(nenhuma)"));
      return Resultado<void>{};
    };
    s->janela.alterar_url_destino = [](const std::string& url) -> Resultado<void> {
      // throw 7 is not a std::exception, so it checks the generic text; every other URL throws a
      // runtime_error whose what() becomes the answer.
      if (url == "https://sem-texto.pt/") throw 7;  // a throw of no standard type
      throw std::runtime_error("rebentou");
    };
    return s;
  }
};

// Held through a shared_ptr by the responder, so an answer given later from a task still has
// somewhere to land.
struct Chamada {
  bool tratado = false;
  std::vector<RespostaComando> respostas;
};

// A request of the page shown in the window main.
PedidoComando pedido_de(const std::string& nome, Json argumentos,
                        std::function<void(RespostaComando)> responder) {
  return {nome, std::move(argumentos), "main", "http://localhost:8080",
          webview::Responder(std::move(responder))};
}

Chamada despachar(Banco& banco, const std::string& nome, Json argumentos = Json::object()) {
  auto chamada = std::make_shared<Chamada>();
  PedidoComando pedido = pedido_de(nome, std::move(argumentos), [chamada](RespostaComando r) {
    chamada->respostas.push_back(r);
  });
  chamada->tratado = despachar_comando(std::move(pedido), banco.servicos());
  // Tasks run only after despachar_comando has returned, which is what makes them run outside the
  // call.
  for (auto& t : banco.tarefas) t();
  banco.tarefas.clear();
  return *chamada;
}

// The JSON value of a success (the test fails on an answer of bytes).
webview::JsonResposta json_de(const RespostaComando& r) {
  // ADD_FAILURE is non-fatal; returning an empty value lets the caller's own comparison fail too
  // instead of crashing.
  if (!r) {
    ADD_FAILURE() << r.erro();
    return {};
  }
  const auto* json = std::get_if<webview::JsonResposta>(&r.valor());
  EXPECT_NE(json, nullptr);
  return json ? *json : webview::JsonResposta();
}

std::string erro_de(const Chamada& c) {
  // Anything other than exactly one answer becomes a text that matches no expected error, so a
  // missing or doubled answer fails the comparison.
  if (c.respostas.size() != 1) return "(respostas: " + std::to_string(c.respostas.size()) + ")";
  return c.respostas[0].ok() ? "(sucesso)" : c.respostas[0].erro();
}

// The commands whose work is handed to executar_tarefa; they answer nothing during the call.
const std::set<std::string> kTarefas = {"escolher_pasta",
                                        "escolher_ficheiro",
                                        "criar_diretorio",
                                        "imprimir_para_pdf",
                                        "analisar_pdf",
                                        "converter_para_pdfa",
                                        "exportar_peca_escrita_pdfa",
                                        "exportar_lote_processo_pdfa"};

TEST(DespacharComando, OsVinteEDoisNomesSaoTratadosEAsTarefasCorremForaDaChamada) {
  const std::vector<std::string> nomes = {"fechar_janela",
                                          "registar_escuta_pedido_fecho",
                                          "confirmar_rececao_pedido_fecho",
                                          "escolher_pasta",
                                          "escolher_ficheiro",
                                          "abrir_temporario",
                                          "gravar_ficheiro_binario",
                                          "criar_diretorio",
                                          "ler_ficheiro_binario",
                                          "verificar_existe",
                                          "abrir_no_sistema",
                                          "imprimir_para_pdf",
                                          "exportar_pdf",
                                          "exportar_lote",
                                          "estado_exportacao",
                                          "cancelar_exportacao",
                                          "analisar_pdf",
                                          "converter_para_pdfa",
                                          "alterar_url_destino",
                                          "definir_versao_velto",
                                          "exportar_peca_escrita_pdfa",
                                          "exportar_lote_processo_pdfa"};
  // With all 22 names handled and the sizes equal, the table holds exactly these commands.
  ASSERT_EQ(tabela_comandos().size(), nomes.size());
  for (const auto& nome : nomes) {
    Banco banco;
    auto respostas = std::make_shared<int>(0);
    PedidoComando pedido =
        pedido_de(nome, Json::object(), [respostas](RespostaComando) { ++*respostas; });
    EXPECT_TRUE(despachar_comando(std::move(pedido), banco.servicos())) << nome;
    const bool tarefa = kTarefas.count(nome) == 1;
    // With empty arguments most commands answer an argument error. For the task commands even that
    // error waits until the task runs, as the zero count shows.
    EXPECT_EQ(*respostas, tarefa ? 0 : 1) << nome;
    EXPECT_EQ(banco.tarefas.size(), tarefa ? 1u : 0u) << nome;
    for (auto& t : banco.tarefas) t();
    // Every command answers exactly once, task or not.
    EXPECT_EQ(*respostas, 1) << nome;
  }
}

TEST(DespacharComando, NomesParecidosNaoSaoTratadosNemRespondidos) {
  // Case, surrounding spaces, a prefix, the empty name and a trailing newline all miss the table.
  // Matching is by the exact name.
  for (const char* nome : {"Fechar_janela", "fechar_janela ", " fechar_janela", "FECHAR_JANELA",
                           "fechar", "", "analisar_pdf\n"}) {
    Banco banco;
    auto c = despachar(banco, nome);
    EXPECT_FALSE(c.tratado) << nome;
    EXPECT_TRUE(c.respostas.empty()) << nome;
  }
}

TEST(DespacharComando, ErrosDeArgumentosComOsTextosDoCanal) {
  struct Caso {
    const char* nome;
    Json argumentos;
    const char* erro;
  };
  // Some cases show the order of the checks. With both "caminho" and "base64" wrong only "caminho"
  // is reported, and 1e2 is parsed as a float and named "100.0" rather than read as the integer
  // 100. -1 is an invalid value while 1.5 is an invalid type, and a null or array argument set
  // reports the first required key as missing.
  const std::vector<Caso> casos = {
      {"gravar_ficheiro_binario", Json::object(),
       "invalid args `caminho` for command `gravar_ficheiro_binario`: command "
       "gravar_ficheiro_binario missing required key caminho"},
      {"gravar_ficheiro_binario",
       {{"caminho", 5}, {"base64", 1}},
       "invalid args `caminho` for command `gravar_ficheiro_binario`: invalid type: integer `5`, "
       "expected a string"},
      {"gravar_ficheiro_binario",
       {{"caminho", "/x"}},
       "invalid args `base64` for command `gravar_ficheiro_binario`: command "
       "gravar_ficheiro_binario missing required key base64"},
      {"abrir_temporario",
       {{"base64", 1}},
       "invalid args `nome` for command `abrir_temporario`: command abrir_temporario missing "
       "required key nome"},
      {"confirmar_rececao_pedido_fecho",
       {{"pedido", 1.5}},
       "invalid args `pedido` for command `confirmar_rececao_pedido_fecho`: invalid type: "
       "floating point `1.5`, expected u64"},
      {"confirmar_rececao_pedido_fecho",
       {{"pedido", -1}},
       "invalid args `pedido` for command `confirmar_rececao_pedido_fecho`: invalid value: "
       "integer `-1`, expected u64"},
      {"confirmar_rececao_pedido_fecho", Json::parse(R"({"pedido": 1e2})"),
       "invalid args `pedido` for command `confirmar_rececao_pedido_fecho`: invalid type: "
       "floating point `100.0`, expected u64"},
      {"registar_escuta_pedido_fecho",
       {{"ativo", "true"}},
       "invalid args `ativo` for command `registar_escuta_pedido_fecho`: invalid type: string "
       "\"true\", expected a boolean"},
      {"definir_versao_velto",
       {{"versao", 3}},
       "invalid args `versao` for command `definir_versao_velto`: invalid type: integer `3`, "
       "expected a string"},
      {"escolher_ficheiro",
       {{"extensao", nullptr}},
       "invalid args `extensao` for command `escolher_ficheiro`: invalid type: null, expected a "
       "string"},
      {"exportar_pdf", Json::object(),
       "invalid args `manifesto` for command `exportar_pdf`: command exportar_pdf missing "
       "required key manifesto"},
      {"exportar_lote",
       {{"listaDeManifestos", Json::object()}},
       "invalid args `listaDeManifestos` for command `exportar_lote`: invalid type: map, "
       "expected a sequence"},
      {"imprimir_para_pdf", Json::array(),
       "invalid args `caminho` for command `imprimir_para_pdf`: command imprimir_para_pdf "
       "missing required key caminho"},
      {"analisar_pdf", nullptr,
       "invalid args `base64` for command `analisar_pdf`: command analisar_pdf missing required "
       "key base64"},
  };
  for (const auto& caso : casos) {
    Banco banco;
    auto c = despachar(banco, caso.nome, caso.argumentos);
    EXPECT_TRUE(c.tratado);
    EXPECT_EQ(erro_de(c), caso.erro) << caso.nome << " " << caso.argumentos.dump();
    // An argument error stops before any window body is called.
    EXPECT_TRUE(banco.chamadas.empty()) << caso.nome;
  }
}

TEST(DespacharComando, ArgumentosLidosChegamAosCorpos) {
  Banco banco;
  // 2^64-1 is the largest u64 and still reaches the body unchanged.
  const auto maximo = Json::parse(R"({"pedido": 18446744073709551615})");
  EXPECT_EQ(erro_de(despachar(banco, "confirmar_rececao_pedido_fecho", maximo)), "(sucesso)");
  // The unknown key "outra" is ignored rather than refused.
  despachar(banco, "registar_escuta_pedido_fecho", {{"ativo", false}, {"outra", 1}});
  despachar(banco, "definir_versao_velto", Json::object());
  // A missing "versao" and a null one both reach the body as nullopt, and the same holds for
  // "opcoes" below, which arrives as a null pointer.
  despachar(banco, "definir_versao_velto", {{"versao", nullptr}});
  despachar(banco, "definir_versao_velto", {{"versao", "2.4.1"}});
  despachar(banco, "imprimir_para_pdf", {{"caminho", "/a.pdf"}});
  despachar(banco, "imprimir_para_pdf", {{"caminho", "/a.pdf"}, {"opcoes", nullptr}});
  despachar(banco, "imprimir_para_pdf", {{"caminho", "/b.pdf"}, {"opcoes", {{"larguraMm", 210}}}});
  EXPECT_EQ(banco.chamadas,
            (std::vector<std::string>{"confirmar 18446744073709551615", "registar false",
                                      "versao (nenhuma)", "versao (nenhuma)", "versao 2.4.1",
                                      "imprimir /a.pdf (nenhuma)", "imprimir /a.pdf (nenhuma)",
                                      "imprimir /b.pdf {\"larguraMm\":210}"}));
}

TEST(DespacharComando, RespostasDosComandosDeFicheiros) {
  Banco banco;
  auto existe = despachar(banco, "verificar_existe", {{"caminho", "/"}});
  ASSERT_EQ(existe.respostas.size(), 1u);
  EXPECT_EQ(json_de(existe.respostas[0]).dump(), "true");
  auto pasta = despachar(banco, "escolher_pasta");
  ASSERT_EQ(pasta.respostas.size(), 1u);
  EXPECT_TRUE(json_de(pasta.respostas[0]).is_null());
  // The NUL byte in the path is refused with the EINVAL text instead of opening a shortened path.
  auto nulo = despachar(banco, "abrir_no_sistema", {{"caminhoOuUrl", std::string("a\0b", 3)}});
  EXPECT_EQ(erro_de(nulo), "Invalid argument");
}

TEST(DespacharComando, CorposPorLigarFalhasDeTarefaEExcecoesRespondemUmaVez) {
  Banco banco;
  // Banco sets no body for closing the window, so the command answers with its unavailability
  // text.
  EXPECT_EQ(erro_de(despachar(banco, "fechar_janela")),
            "Comando fechar_janela indisponível nesta versão do zavel");
  EXPECT_EQ(erro_de(despachar(banco, "alterar_url_destino", {{"url", "https://a.pt/"}})),
            "rebentou");
  EXPECT_EQ(erro_de(despachar(banco, "alterar_url_destino", {{"url", "https://sem-texto.pt/"}})),
            "Falha inesperada");
  banco.recusar_tarefas = true;
  // The refusal of the pool is answered with its own text, and the answer still comes only once.
  EXPECT_EQ(erro_de(despachar(banco, "escolher_pasta")), "pool cheio");
}

// Services whose window bodies were never set: each answers with its command's name from the
// table, whichever command it is.
TEST(DespacharComando, CorposDeJanelaPorLigarDizemONomeDoComando) {
  const std::pair<std::string_view, Json> casos[] = {
      {COMANDO_FECHAR_JANELA, Json::object()},
      {COMANDO_REGISTAR_ESCUTA_PEDIDO_FECHO, {{"ativo", true}}},
      {COMANDO_CONFIRMAR_RECECAO_PEDIDO_FECHO, {{"pedido", 1}}},
      {COMANDO_IMPRIMIR_PARA_PDF, {{"caminho", "/a.pdf"}}},
      {COMANDO_ALTERAR_URL_DESTINO, {{"url", "https://a.pt/"}}},
      {COMANDO_DEFINIR_VERSAO_VELTO, {{"versao", "1"}}},
  };
  Banco banco;
  auto servicos = std::make_shared<ServicosComandos>(*banco.servicos());
  // comandos_janela_indisponiveis replaces every window body while the tasks and selectors of the
  // Banco stay.
  servicos->janela = comandos_janela_indisponiveis();
  for (const auto& [nome, argumentos] : casos) {
    SCOPED_TRACE(nome);
    EXPECT_TRUE(comando_do_programa(nome));
    std::vector<RespostaComando> respostas;
    EXPECT_TRUE(despachar_comando(
        pedido_de(std::string(nome), argumentos,
                  [&respostas](RespostaComando r) { respostas.push_back(std::move(r)); }),
        servicos));
    // imprimir_para_pdf runs as a task, so its answer appears only after this.
    for (auto& t : banco.tarefas) t();
    banco.tarefas.clear();
    ASSERT_EQ(respostas.size(), 1u);
    ASSERT_FALSE(respostas[0].ok());
    EXPECT_EQ(respostas[0].erro(),
              "Comando " + std::string(nome) + " indisponível nesta versão do zavel");
  }
}

// The synchronous commands leave the delivering thread: queued in call order on the serial
// queue, none answered before its turn, and the answers come in that same order.
TEST(DespacharComando, ComandosSincronosEmSerieForaDaChamadaPelaOrdemDeChegada) {
  Banco banco;
  std::vector<std::function<void()>> serie;
  bool recusar = false;
  auto base = banco.servicos();
  auto s = std::make_shared<ServicosComandos>(*base);
  // When recusar is set the queue refuses the work, so the request must be answered with that
  // failure at once.
  s->executar_em_serie = [&](std::function<void()> t) -> Resultado<void> {
    if (recusar) return falha("fila parada");
    serie.push_back(std::move(t));
    return {};
  };
  std::vector<std::string> ordem;
  auto pedir = [&](const std::string& nome, Json argumentos, const std::string& etiqueta) {
    PedidoComando pedido =
        pedido_de(nome, std::move(argumentos),
                  [&ordem, etiqueta](RespostaComando) { ordem.push_back(etiqueta); });
    return despachar_comando(std::move(pedido), s);
  };
  EXPECT_TRUE(pedir("verificar_existe", {{"caminho", "/"}}, "a"));
  EXPECT_TRUE(pedir("confirmar_rececao_pedido_fecho", {{"pedido", 3}}, "b"));
  EXPECT_TRUE(pedir("ler_ficheiro_binario", {{"caminho", "/nao/existe"}}, "c"));
  // escolher_pasta goes to the task pool, not to the serial queue, hence three entries in serie
  // and one task.
  EXPECT_TRUE(pedir("escolher_pasta", Json::object(), "tarefa"));  // a task is no part of it
  EXPECT_TRUE(ordem.empty());
  // A body of the windows runs at once, in order with the window's events; only its answer
  // waits for the commands before it.
  EXPECT_EQ(banco.chamadas, (std::vector<std::string>{"confirmar 3"}));
  // "a", "b" and "c" are each held in the queue, and running them answers in arrival order.
  ASSERT_EQ(serie.size(), 3u);
  ASSERT_EQ(banco.tarefas.size(), 1u);
  for (auto& t : serie) t();
  EXPECT_EQ(ordem, (std::vector<std::string>{"a", "b", "c"}));
  // Running the queue does not call the confirmation body a second time.
  EXPECT_EQ(banco.chamadas, (std::vector<std::string>{"confirmar 3"}));

  recusar = true;
  std::vector<RespostaComando> respostas;
  PedidoComando pedido = pedido_de("verificar_existe", {{"caminho", "/"}},
                                   [&respostas](RespostaComando r) { respostas.push_back(r); });
  EXPECT_TRUE(despachar_comando(std::move(pedido), s));
  ASSERT_EQ(respostas.size(), 1u);
  // The refusal of the queue becomes the answer during the call itself, with the queue's text.
  EXPECT_EQ(respostas[0].erro(), "fila parada");
}

// An export's status query and cancel are answered at once on the delivering thread: they
// never wait behind another command's file work on the serial queue.
TEST(DespacharComando, EstadoECancelamentoDaExportacaoNaoEsperamPelaFilaSerie) {
  Banco banco;
  std::vector<std::function<void()>> serie;
  auto s = std::make_shared<ServicosComandos>(*banco.servicos());
  s->executar_em_serie = [&](std::function<void()> t) -> Resultado<void> {
    serie.push_back(std::move(t));
    return {};
  };
  std::vector<std::string> respostas;
  auto pedir = [&](const std::string& nome, Json argumentos) {
    PedidoComando pedido =
        pedido_de(nome, std::move(argumentos), [&respostas, nome](RespostaComando r) {
          respostas.push_back(nome + ": " + (r ? "(sucesso)" : r.erro()));
        });
    EXPECT_TRUE(despachar_comando(std::move(pedido), s)) << nome;
  };
  // The serial queue is never run until later, so this read stays unanswered while the next two
  // are dispatched.
  pedir("ler_ficheiro_binario", {{"caminho", "/nao/existe"}});  // held: the queue is busy
  pedir("estado_exportacao", {{"idTarefa", "nao-existe"}});
  pedir("cancelar_exportacao", {{"idTarefa", "nao-existe"}});
  // Both are answered during their own calls with the unknown-task text, ahead of the read that
  // was sent first.
  EXPECT_EQ(respostas, (std::vector<std::string>{
                           "estado_exportacao: Tarefa de exportação inexistente: nao-existe",
                           "cancelar_exportacao: Tarefa de exportação inexistente: nao-existe"}));
  ASSERT_EQ(serie.size(), 1u);
  serie.front()();
  // Running the queue delivers the held read, bringing the answers to three.
  EXPECT_EQ(respostas.size(), 3u);
}

}  // namespace
}  // namespace zavel::shell
