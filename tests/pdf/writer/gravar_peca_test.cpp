/*
 * Tests for saving one piece (gravar_peca_pdf), a batch of pieces (gravar_lote_pecas), the file
 * names a batch gives each piece (nome_ficheiro_peca) and the two JSON commands that lead to them.
 * A piece is validated in a fixed order before anything is written: title, sheets, each sheet's
 * type, dimensions, text positions and then the destination. Only after that does the file system
 * give its own error texts, which are appended to "Não foi possível gravar <path>: ". A batch
 * creates its folder, writes the pieces in order under names made from each title and its 1-based
 * position, and stops at the first failure, keeping the files already written.
 */
#include "pdf/writer/gravar_peca.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "apoio/pdf_fixtures.hpp"
#include "pdf/comandos/comandos_pdf.hpp"
#include "pecas_fixtures.hpp"

namespace zavel::pdf {
namespace {

using namespace zavel::teste;

// One text sheet with one text at (20, 30) mm in 12 pt. No destination is set, so a save fails at
// the destination check unless a case sets one.
ExportarPecaPayload peca_simples(const std::string& titulo = "Requerimento") {
  auto p = peca_com({folha_texto({{"Requerimento", 20, 30, 12}})});
  p.titulo = titulo;
  return p;
}

// Turns success into the text "(sem erro)", so a single EXPECT_EQ on text covers both outcomes.
std::string erro_de(ExportarPecaPayload peca) {
  auto r = gravar_peca_pdf(std::move(peca));
  return r ? "(sem erro)" : r.erro();
}

// Each case breaks one rule and keeps every rule checked before it, so the expected text shows
// which check comes first.
TEST(GravarPeca, ValidacaoPorOrdem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto vazia = peca_simples(" \t\u00A0");
  vazia.titulo = " \t\xC2\xA0";  // blank in Unicode terms
  // With a blank title and no sheets at once, the title message wins: the title is checked before
  // the sheets.
  vazia.folhas.clear();
  EXPECT_EQ(erro_de(vazia), "O título do documento não pode estar vazio");

  auto sem_folhas = peca_simples();
  sem_folhas.folhas.clear();
  EXPECT_EQ(erro_de(sem_folhas), "O documento não contém folhas");

  auto duas = peca_simples();
  duas.folhas.push_back(folha_texto({}, 0, 297));
  // Sheet 2 also has zero width, but sheet 1's blank type is the error reported. Sheets are
  // numbered from 1.
  duas.folhas[0].tipoFolha = "  ";
  EXPECT_EQ(erro_de(duas), "O tipo da folha 1 não pode estar vazio");

  // Zero, negative, NaN and infinite heights are all refused, and the message names sheet 2
  // because sheet 1 stays valid.
  for (double mau : {0.0, -1.0, nan, inf}) {
    auto p = peca_simples();
    p.folhas.push_back(folha_texto({}, 210, mau));
    EXPECT_EQ(erro_de(p), "Dimensões inválidas na folha 2") << mau;
  }
  // A NaN x, an infinite y, a zero size and a negative infinite size each give the text error.
  for (TextoPayload mau : {TextoPayload{"a", nan, 0, 11}, TextoPayload{"a", 0, inf, 11},
                           TextoPayload{"a", 0, 0, 0}, TextoPayload{"a", 0, 0, -inf}}) {
    auto p = peca_simples();
    p.folhas.push_back(folha_texto({mau}));
    EXPECT_EQ(erro_de(p), "Posição ou tamanho de texto inválido na folha 2");
  }
  // Finite millimetres whose points overflow a float.
  for (auto [texto, largura] : {std::pair{TextoPayload{"a", 1e300, 0, 11}, 210.0},
                                std::pair{TextoPayload{"a", 0, 0, 1e39}, 210.0},
                                std::pair{TextoPayload{"a", 0, 0, 11}, 1e-320}}) {
    auto p = peca_simples();
    // The sheet's width and height are both set to `largura`. In the third case a subnormal sheet
    // size passes the dimension check, and its text is refused instead.
    p.folhas.push_back(folha_texto({texto}, largura, largura));
    EXPECT_EQ(erro_de(p), "Posição ou tamanho de texto inválido na folha 2");
  }
  auto sem_destino = peca_simples();
  // Every earlier check passes, including the negative x, so the missing destination is the last
  // rule reached.
  sem_destino.folhas[0].textos[0].xMm = -5;  // negative positions are fine
  EXPECT_EQ(erro_de(sem_destino), "O destino do PDF não foi indicado");

  auto destino_vazio = peca_simples();
  // An empty destination counts as given. It passes validation and fails only when the file is
  // opened, with the system's text after an empty path.
  destino_vazio.destino = "";
  EXPECT_EQ(erro_de(destino_vazio), "Não foi possível gravar : No such file or directory");
}

TEST(GravarPeca, EscreveSubstituiENaoDeixaNadaQuandoFalha) {
  PastaTemporaria pasta;
  const auto destino = (pasta / "peca.pdf").string();
  // The piece is shorter than this old content, so the clean qpdf check below shows that none of
  // the old tail survives the replacement.
  escrever_ficheiro(destino, std::string(2'000'000, 'x'));  // longer than the piece
  auto peca = peca_simples();
  peca.destino = destino;
  auto r = gravar_peca_pdf(peca);
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(*r, destino);
  EXPECT_EQ(problemas_qpdf(destino), "");

  auto falha_construcao = peca;
  falha_construcao.destino = (pasta / "outra.pdf").string();
  // A missing ICC profile makes the build itself fail, and no file is created at the new
  // destination.
  falha_construcao.perfilIcc = (pasta / "nada.icc").string();
  EXPECT_EQ(erro_de(falha_construcao),
            "Não foi possível ler o perfil ICC: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(pasta / "outra.pdf"));

  auto sem_pasta = peca;
  // The folder that should hold the file does not exist. It is not created, and the error is the
  // system's text.
  sem_pasta.destino = (pasta / "falta" / "p.pdf").string();
  EXPECT_EQ(erro_de(sem_pasta),
            "Não foi possível gravar " + *sem_pasta.destino + ": No such file or directory");
}

// The system reads a path only up to a NUL: every path of a piece that holds one is refused
// with its own operation's text, and the file that the cut path names is never touched. The
// text shows the NUL as "\0", so that it survives being printed as a C string.
TEST(GravarPeca, CaminhosComNuloRecusados) {
  PastaTemporaria pasta;
  // Built with an explicit length so that the string really contains the leading NUL. A plain
  // literal would stop there and leave the string empty.
  const std::string nulo("\0resto", 6);
  // The expected error text shows the NUL as a backslash followed by a zero.
  const std::string nulo_no_texto = "\\0resto";
  const auto externo = pdf_externo("nulo-externo.pdf", 1);
  struct Caso {
    const char* campo;
    std::function<void(ExportarPecaPayload&)> estragar;
    std::string erro;
  };
  const auto destino = (pasta / "p.pdf").string();
  // Each case puts a NUL into a single path field. The destination and external PDF messages
  // repeat the path, while the font and ICC messages do not.
  const std::vector<Caso> casos = {
      {"destino", [&](auto& p) { p.destino = destino + nulo; },
       "Não foi possível gravar " + destino + nulo_no_texto + ": Invalid argument"},
      {"pdfExterno", [&](auto& p) { p.folhas.push_back(folha_externa(externo + nulo)); },
       "Não foi possível abrir o PDF externo " + externo + nulo_no_texto + ": Invalid argument"},
      {"fonteTtf", [&](auto& p) { p.fonteTtf = kDejaVu + nulo; },
       "Não foi possível ler a fonte TrueType: Invalid argument"},
      {"perfilIcc", [&](auto& p) { p.perfilIcc = caminho_perfil_srgb() + nulo; },
       "Não foi possível ler o perfil ICC: Invalid argument"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.campo);
    auto peca = peca_simples();
    peca.destino = destino;
    caso.estragar(peca);
    EXPECT_EQ(erro_de(peca), caso.erro);
    // Neither a temporary file nor the file named by the path cut at the NUL ("p.pdf") appears in
    // the folder.
    EXPECT_TRUE(nomes_em(pasta.caminho()).empty());
  }

  // A batch folder with a NUL is refused with the bare system text, and no folder is created.
  auto lote = gravar_lote_pecas({peca_simples()}, (pasta / "lote").string() + nulo);
  EXPECT_EQ(lote.erro(), "Invalid argument");
  EXPECT_TRUE(nomes_em(pasta.caminho()).empty());

  // As the page sends it: JSON text with an escaped NUL.
  nlohmann::json payload = {{"titulo", "T"},
                            {"destino", destino + nulo},
                            {"fonteTtf", kDejaVu},
                            {"perfilIcc", caminho_perfil_srgb()},
                            {"folhas", {{{"tipoFolha", "t"}, {"larguraMm", 1}, {"alturaMm", 1}}}}};
  // Dumping and parsing again sends the NUL as a JSON escape, the same way the command receives it
  // from the page.
  auto r = comando_exportar_peca_escrita_pdfa(
      nlohmann::json::parse(nlohmann::json{{"payload", payload}}.dump()));
  EXPECT_EQ(r.erro(), "Não foi possível gravar " + destino + nulo_no_texto + ": Invalid argument");
  EXPECT_TRUE(nomes_em(pasta.caminho()).empty());
}

TEST(NomeFicheiroPeca, SoLetrasAlgarismosEHifen) {
  const std::pair<std::pair<const char*, std::size_t>, const char*> casos[] = {
      {{"Requerimento inicial", 3}, "Requerimento_inicial_3.pdf"},
      {{"Ofício nº 3/2024", 1}, "Of_cio_n__3_2024_1.pdf"},
      {{"!!! ???", 3}, "peca_3_3.pdf"},
      {{"", 2}, "peca_2_2.pdf"},
      {{"__a-b__", 1}, "a-b_1.pdf"},
      {{"x\xF0\x9F\x98\x80y", 4}, "x_y_4.pdf"},  // one "_" for a four-byte character
  };
  for (const auto& [entrada, esperado] : casos) {
    EXPECT_EQ(nome_ficheiro_peca(entrada.first, entrada.second), esperado);
  }
}

// The nested folder a/b is created, and the trailing "/" does not double the separator. Each
// piece's own destination is ignored. The paths come back in input order, numbered from 1.
TEST(LotePecas, EscrevePorOrdemNaPastaCriada) {
  PastaTemporaria pasta;
  const auto destino = (pasta / "a" / "b").string();
  auto primeira = peca_simples("Ofício nº 3/2024");
  primeira.destino = "/ignorado.pdf";
  auto r = gravar_lote_pecas({primeira, peca_simples("Anexo")}, destino + "/");
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(*r, (std::vector<std::string>{destino + "/Of_cio_n__3_2024_1.pdf",
                                          destino + "/Anexo_2.pdf"}));
  EXPECT_EQ(nomes_em(destino), (std::vector<std::string>{"Anexo_2.pdf", "Of_cio_n__3_2024_1.pdf"}));
  EXPECT_EQ(problemas_qpdf(r->at(0)), "");

  // A second batch in the same folder, without a trailing "/", starts its numbering at 1 again.
  auto outra = gravar_lote_pecas({peca_simples("X")}, destino);
  ASSERT_TRUE(outra.ok());
  EXPECT_EQ(outra->at(0), destino + "/X_1.pdf");
}

TEST(LotePecas, ParaNaPrimeiraFalhaEGuardaAsAnteriores) {
  PastaTemporaria pasta;
  auto segunda = peca_simples("Dois");
  segunda.folhas[0].larguraMm = 0;
  auto r = gravar_lote_pecas({peca_simples("Um"), segunda, peca_simples("Tres")},
                             pasta.caminho().string());
  ASSERT_FALSE(r.ok());
  // The message names the sheet within the failing piece, not its place in the batch. "Um_1" stays
  // on disk and "Tres" is never written.
  EXPECT_EQ(r.erro(), "Dimensões inválidas na folha 1");
  EXPECT_EQ(nomes_em(pasta.caminho()), std::vector<std::string>{"Um_1.pdf"});
}

TEST(LotePecas, LoteVazioEPastaImpossivel) {
  PastaTemporaria pasta;
  const auto nova = (pasta / "nova").string();
  // An empty batch is refused before its folder is created.
  auto vazio = gravar_lote_pecas({}, nova);
  EXPECT_EQ(vazio.erro(), "O lote não contém peças para exportar");
  EXPECT_FALSE(std::filesystem::exists(nova));

  escrever_ficheiro(pasta / "ficheiro", "x");
  // A path below a regular file gives the system's bare text.
  auto impossivel = gravar_lote_pecas({peca_simples()}, (pasta / "ficheiro" / "sub").string());
  ASSERT_FALSE(impossivel.ok());
  EXPECT_EQ(impossivel.erro(), "Not a directory");
}

// The command reads the "payload" key and answers with the destination as a JSON string. Reader
// errors name the argument and the command. A payload without "destino" passes reading and fails
// in validation.
TEST(ComandosPeca, PecaEscritaLeArgumentosEResponde) {
  PastaTemporaria pasta;
  const auto destino = (pasta / "p.pdf").string();
  nlohmann::json payload = {{"titulo", "Petição"},
                            {"destino", destino},
                            {"fonteTtf", kDejaVu},
                            {"perfilIcc", caminho_perfil_srgb()},
                            {"folhas",
                             {{{"tipoFolha", "texto"},
                               {"larguraMm", 210},
                               {"alturaMm", 297},
                               {"textos", {{{"texto", "Olá"}, {"xMm", 20}, {"yMm", 30}}}}}}}};
  auto r = comando_exportar_peca_escrita_pdfa({{"payload", payload}});
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(*r, nlohmann::ordered_json(destino));
  EXPECT_EQ(problemas_qpdf(destino), "");

  EXPECT_EQ(comando_exportar_peca_escrita_pdfa(nlohmann::json::object()).erro(),
            "invalid args `payload` for command `exportar_peca_escrita_pdfa`: command "
            "exportar_peca_escrita_pdfa missing required key payload");
  EXPECT_EQ(comando_exportar_peca_escrita_pdfa({{"payload", {{"folhas", 1}}}}).erro(),
            "invalid args `payload` for command `exportar_peca_escrita_pdfa`: invalid type: "
            "integer `1`, expected a sequence");
  payload.erase("destino");
  EXPECT_EQ(comando_exportar_peca_escrita_pdfa({{"payload", payload}}).erro(),
            "O destino do PDF não foi indicado");
}

// "payloads" is read before "pastaDestino": a bad payload list is reported even though the folder
// is absent. Only when both arguments are read does the empty-batch rule run. Two payloads with
// the same title differ only by position, giving Um_1 and Um_2.
TEST(ComandosPeca, LoteLePayloadsAntesDaPasta) {
  PastaTemporaria pasta;
  nlohmann::json payload = {
      {"titulo", "Um"},
      {"fonteTtf", kDejaVu},
      {"perfilIcc", caminho_perfil_srgb()},
      {"folhas",
       {{"texto", 210, 297, nlohmann::json::array(), nlohmann::json::array(), nullptr, nullptr}}}};
  const auto pasta_destino = (pasta / "lote").string();
  auto r = comando_exportar_lote_processo_pdfa(
      {{"payloads", {payload, payload}}, {"pastaDestino", pasta_destino}});
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(
      r->dump(),
      nlohmann::ordered_json({pasta_destino + "/Um_1.pdf", pasta_destino + "/Um_2.pdf"}).dump());

  // The object given here is a map, while the reader wants a list of payloads.
  EXPECT_EQ(comando_exportar_lote_processo_pdfa({{"payloads", {{"titulo", 1}}}}).erro(),
            "invalid args `payloads` for command `exportar_lote_processo_pdfa`: invalid type: "
            "map, expected a sequence");
  EXPECT_EQ(
      comando_exportar_lote_processo_pdfa({{"payloads", nlohmann::json::array({"x"})}}).erro(),
      "invalid args `payloads` for command `exportar_lote_processo_pdfa`: invalid type: "
      "string \"x\", expected struct ExportarPecaPayload");
  EXPECT_EQ(comando_exportar_lote_processo_pdfa({{"payloads", nlohmann::json::array()}}).erro(),
            "invalid args `pastaDestino` for command `exportar_lote_processo_pdfa`: command "
            "exportar_lote_processo_pdfa missing required key pastaDestino");
  EXPECT_EQ(comando_exportar_lote_processo_pdfa(
                {{"payloads", nlohmann::json::array()}, {"pastaDestino", pasta_destino + "/x"}})
                .erro(),
            "O lote não contém peças para exportar");
}

}  // namespace
}  // namespace zavel::pdf
