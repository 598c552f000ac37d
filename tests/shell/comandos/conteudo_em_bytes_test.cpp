// A request whose "base64" argument the window framework already decoded carries the bytes
// (PedidoComando::bytes) and no such text argument: each command that takes a file's contents
// answers it exactly as it answers the Base64 text of the same bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "apoio/ficheiros_teste.hpp"
#include "apoio/pdf_fixtures.hpp"
#include "comum/base64.hpp"
#include "pdf/analise_pdf.hpp"
#include "shell/comandos/despachar_comando.hpp"
#include "shell/comandos/tabela_comandos.hpp"

namespace zavel::shell {
namespace {

using json::Json;

webview::BytesPartilhados partilhar(std::string_view bytes) {
  auto bloco = platform::MemoriaPartilhada::criar(bytes.size());
  EXPECT_TRUE(bloco) << bloco.erro();
  if (!bytes.empty()) std::memcpy(bloco->dados(), bytes.data(), bytes.size());
  EXPECT_TRUE(bloco->selar());
  return std::make_shared<const platform::MemoriaPartilhada>(std::move(bloco).valor());
}

enum class Via { texto, bytes };

// Runs every command where it stands (no queue, no pool) and notes what the system opener was
// given to open.
struct Banco {
  teste::PastaTemporaria pasta;
  std::vector<std::string> abertos;  // the contents of the files opened

  std::shared_ptr<const ServicosComandos> servicos() {
    auto s = std::make_shared<ServicosComandos>();
    s->pasta_temporaria = pasta / "temporarios";
    s->abrir_no_sistema = [this](const std::string& caminho) -> Resultado<void> {
      abertos.push_back(teste::ler_ficheiro(caminho));
      return {};
    };
    return s;
  }

  // The answer as the page would see it: the JSON text or "erro: " and the rejection text.
  std::string pedir(const std::string& comando, Json argumentos, std::string_view conteudo,
                    Via via) {
    std::optional<std::string> visto;
    webview::PedidoComando pedido{comando, std::move(argumentos), "main", "http://localhost:8080",
                                  webview::Responder([&](Resultado<webview::Resposta> r) {
                                    if (!r) {
                                      visto = "erro: " + r.erro();
                                    } else if (auto* j = std::get_if<webview::JsonResposta>(&*r)) {
                                      visto = j->dump();
                                    } else {
                                      visto = "(bytes)";
                                    }
                                  })};
    if (via == Via::bytes) {
      pedido.bytes.emplace(ARGUMENTO_CONTEUDO, partilhar(conteudo));
    } else {
      pedido.argumentos[ARGUMENTO_CONTEUDO] = codificar_base64(conteudo);
    }
    EXPECT_TRUE(despachar_comando(pedido, servicos()));
    return visto.value_or("(sem resposta)");
  }
};

// The answer and what the command left behind: the file it wrote or opened; the PDF/A file of
// a conversion is shown by its analysis (its bytes carry the time of the conversion).
std::string resultado(Banco& banco, const std::string& comando, Json argumentos,
                      std::string_view conteudo, Via via) {
  banco.abertos.clear();
  std::error_code ignorado;
  std::filesystem::remove_all(banco.pasta / "saida", ignorado);
  std::string resposta = banco.pedir(comando, std::move(argumentos), conteudo, via);
  if (comando == "gravar_ficheiro_binario" && std::filesystem::exists(banco.pasta / "saida/f")) {
    resposta += " ficheiro=" + codificar_base64(teste::ler_ficheiro(banco.pasta / "saida/f"));
  }
  for (const auto& aberto : banco.abertos) resposta += " aberto=" + codificar_base64(aberto);
  if (comando == "converter_para_pdfa" && resposta.rfind("erro: ", 0) != 0) {
    auto j = Json::parse(resposta);
    auto pdf = descodificar_base64(j["base64"].get<std::string>());
    EXPECT_TRUE(pdf);
    j["base64"] = pdf::para_json(pdf::analisar_pdf_bytes(pdf ? *pdf : ""));
    resposta = j.dump();
  }
  return resposta;
}

TEST(ConteudoEmBytes, OsQuatroComandosRespondemComoAoTextoBase64) {
  const std::string pdf = teste::pdf_simples();
  struct Conteudo {
    const char* nome;
    std::string bytes;
  };
  const Conteudo conteudos[] = {
      {"bytes", std::string("\0\xff\x01 ficheiro", 12)},
      {"vazio", ""},
      {"PDF", pdf},
      {"PDF partido", pdf.substr(0, pdf.size() / 2)},
  };
  Banco banco;
  const auto saida = (banco.pasta / "saida/f").string();
  struct Comando {
    const char* nome;
    Json argumentos;
  };
  const Comando comandos[] = {
      {"gravar_ficheiro_binario", {{"caminho", saida}}},
      {"abrir_temporario", {{"nome", "f.pdf"}}},
      {"analisar_pdf", Json::object()},
      {"converter_para_pdfa", Json::object()},
  };
  for (const auto& comando : comandos) {
    for (const auto& conteudo : conteudos) {
      const auto texto =
          resultado(banco, comando.nome, comando.argumentos, conteudo.bytes, Via::texto);
      const auto bytes =
          resultado(banco, comando.nome, comando.argumentos, conteudo.bytes, Via::bytes);
      EXPECT_EQ(bytes, texto) << comando.nome << ", " << conteudo.nome;
      const std::string escrito = codificar_base64(conteudo.bytes);
      if (comando.nome == std::string("gravar_ficheiro_binario")) {
        EXPECT_EQ(texto, "null ficheiro=" + escrito) << conteudo.nome;
      } else if (comando.nome == std::string("abrir_temporario")) {
        EXPECT_EQ(texto, "null aberto=" + escrito) << conteudo.nome;
      }
    }
  }
  const auto analise = [&](const std::string& bytes) {
    return resultado(banco, "analisar_pdf", Json::object(), bytes, Via::bytes);
  };
  EXPECT_EQ(analise(pdf), R"({"valido":true,"encriptado":false,"assinado":false,"pdfa":false})");
  EXPECT_EQ(analise(""), R"({"valido":false,"encriptado":false,"assinado":false,"pdfa":false})");
  const auto convertido = resultado(banco, "converter_para_pdfa", Json::object(), pdf, Via::bytes);
  EXPECT_EQ(Json::parse(convertido)["base64"]["pdfa"], true) << convertido;
}

// The other arguments are checked first, in the same order either way; a text that is no
// Base64 only ever arrives as text, with the texts it always had.
TEST(ConteudoEmBytes, OutrosArgumentosPrimeiroEBase64InvalidoSoEmTexto) {
  Banco banco;
  const std::string nulo = (banco.pasta / "a").string() + std::string(1, '\0') + "b";
  struct Caso {
    const char* comando;
    Json argumentos;
    const char* erro;
  };
  const Caso casos[] = {
      {"gravar_ficheiro_binario", {{"caminho", nulo}}, "erro: Invalid argument"},
      {"gravar_ficheiro_binario", Json::object(),
       "erro: invalid args `caminho` for command `gravar_ficheiro_binario`: command "
       "gravar_ficheiro_binario missing required key caminho"},
      {"abrir_temporario",
       {{"nome", "a/b"}},
       "erro: O nome do ficheiro temporário não pode conter um caminho"},
      {"abrir_temporario",
       {{"nome", 3}},
       "erro: invalid args `nome` for command `abrir_temporario`: invalid type: integer `3`, "
       "expected a string"},
  };
  for (const auto& caso : casos) {
    for (const Via via : {Via::texto, Via::bytes}) {
      EXPECT_EQ(banco.pedir(caso.comando, caso.argumentos, "abc", via), caso.erro)
          << caso.comando << " " << caso.argumentos.dump() << " " << static_cast<int>(via);
    }
    // Before a text that does not decode, too.
    Json com_invalido = caso.argumentos;
    com_invalido[ARGUMENTO_CONTEUDO] = "@@@@";
    EXPECT_EQ(banco.pedir(caso.comando, com_invalido, "", Via::bytes), caso.erro);
  }
  EXPECT_TRUE(banco.abertos.empty());

  const std::string simbolo = "símbolo inválido '@' (byte 64) na posição 0";
  const auto invalido = [&](const std::string& comando, Json argumentos) {
    argumentos[ARGUMENTO_CONTEUDO] = "@@@@";
    webview::PedidoComando pedido{comando, std::move(argumentos), "main", "http://localhost:8080",
                                  webview::Responder([](Resultado<webview::Resposta>) {})};
    std::string erro;
    pedido.responder = webview::Responder(
        [&](Resultado<webview::Resposta> r) { erro = r ? "(sucesso)" : r.erro(); });
    EXPECT_TRUE(despachar_comando(pedido, banco.servicos()));
    return erro;
  };
  const auto saida = (banco.pasta / "saida/f").string();
  EXPECT_EQ(invalido("gravar_ficheiro_binario", {{"caminho", saida}}),
            "Base64 inválido: " + simbolo);
  EXPECT_EQ(invalido("abrir_temporario", {{"nome", "f.pdf"}}), "Base64 inválido: " + simbolo);
  EXPECT_EQ(invalido("analisar_pdf", Json::object()), "O PDF em base64 é inválido: " + simbolo);
  EXPECT_EQ(invalido("converter_para_pdfa", Json::object()),
            "O PDF em base64 é inválido: " + simbolo);
  EXPECT_FALSE(std::filesystem::exists(banco.pasta / "saida/f"));
}

// ler_ficheiro_binario answers the file's bytes, which the page receives as the Base64 text
// it always received; its failures keep their texts.
TEST(ConteudoEmBytes, LerFicheiroBinarioRespondeBytes) {
  Banco banco;
  const std::string conteudo = std::string("\0\xff\x01", 3) + teste::pdf_simples();
  teste::escrever_ficheiro(banco.pasta / "f.bin", conteudo);
  struct Caso {
    std::string caminho;
    std::string esperado;  // Base64 text of the answer, or "erro: " and its text
  };
  const Caso casos[] = {
      {(banco.pasta / "f.bin").string(), codificar_base64(conteudo)},
      {(banco.pasta / "nada").string(), "erro: No such file or directory"},
      {banco.pasta.caminho().string(), "erro: Is a directory"},
  };
  for (const auto& caso : casos) {
    std::string visto;
    webview::PedidoComando pedido{"ler_ficheiro_binario",
                                  {{"caminho", caso.caminho}},
                                  "main",
                                  "http://localhost:8080",
                                  webview::Responder([&](Resultado<webview::Resposta> r) {
                                    if (!r) {
                                      visto = "erro: " + r.erro();
                                    } else if (auto* b = std::get_if<webview::RespostaBytes>(&*r)) {
                                      visto = codificar_base64(b->bytes->vista());
                                    } else {
                                      visto =
                                          "(JSON) " + std::get<webview::JsonResposta>(*r).dump();
                                    }
                                  })};
    EXPECT_TRUE(despachar_comando(pedido, banco.servicos()));
    EXPECT_EQ(visto, caso.esperado) << caso.caminho;
  }
}

}  // namespace
}  // namespace zavel::shell
