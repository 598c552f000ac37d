/*
 * Builds the fixed table of 22 command entries that the dispatcher searches by name. Each entry
 * pairs a name with the place its body runs, and the body reads arguments from the request, calls
 * the shell, PDF or export code, and converts the result into a RespostaComando. Small adapters
 * share the work: texto, presente and conteudo read arguments, com chains one read into the body
 * so that a read failure becomes the answer, and nulo, em_json and em_bytes convert results.
 */
#include "shell/comandos/tabela_comandos.hpp"

#include <memory>
#include <utility>

#include "json/argumentos.hpp"
#include "pdf/comandos/comandos_pdf.hpp"
#include "pdf_export/comandos_exportacao.hpp"
#include "shell/comandos/comandos_ficheiros.hpp"

namespace zavel::shell {
namespace {

using nlohmann::ordered_json;

// Commands without a result answer JSON null on success, so the page's promise resolves with null.
RespostaComando nulo(const Resultado<void>& r) {
  if (!r) return r.erro_como_valor();
  return ordered_json(nullptr);
}

template <class T>
RespostaComando em_json(Resultado<T> r) {
  if (!r) return r.erro_como_valor();
  // A picker's result: a chosen path becomes a JSON string and a cancelled dialog becomes null.
  // Any other T is converted to JSON as it is.
  if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    if (!r->has_value()) return ordered_json(nullptr);
    return ordered_json(**r);
  } else {
    return ordered_json(std::move(r).valor());
  }
}

// A sealed block of bytes, shared with the window framework that sends it to the page.
RespostaComando em_bytes(Resultado<platform::MemoriaPartilhada> r) {
  if (!r) return r.erro_como_valor();
  return webview::RespostaBytes{
      std::make_shared<const platform::MemoriaPartilhada>(std::move(r).valor())};
}

// A text argument read where it lies: file contents arrive as one Base64 text of any size.
Resultado<const std::string*> texto(const PedidoComando& p, std::string_view chave) {
  return json::ler_argumento_com(
      p.argumentos, p.comando, chave, [](const json::Json& valor) -> Resultado<const std::string*> {
        // Returns a pointer to the string held inside the request's arguments, so a large Base64
        // text is not copied. The pointer is valid only while the request lives.
        if (valor.is_string()) return &valor.get_ref<const std::string&>();
        return json::ler<std::string>(valor).erro_como_valor();  // the reader's own text
      });
}

// A required argument whose value the body reads itself.
Resultado<const json::Json*> presente(const PedidoComando& p, std::string_view chave) {
  // The reader accepts every JSON type, and the body checks the value's shape itself.
  return json::ler_argumento_com(p.argumentos, p.comando, chave, [](const json::Json& valor) {
    return Resultado<const json::Json*>(&valor);
  });
}

// A file's contents under ARGUMENTO_CONTEUDO: the bytes the page's side already decoded (the
// request holds them), or else the argument's Base64 text, read as any text argument.
Resultado<ConteudoRecebido> conteudo(const PedidoComando& p) {
  // Bytes already decoded take precedence over any Base64 text under the same key. An empty memory
  // pointer gives an empty view, meaning zero bytes of content.
  if (auto bytes = p.bytes.find(ARGUMENTO_CONTEUDO); bytes != p.bytes.end()) {
    const auto& memoria = bytes->second;
    return ConteudoRecebido::de_bytes(memoria, memoria ? memoria->vista() : std::string_view());
  }
  auto base64 = texto(p, ARGUMENTO_CONTEUDO);
  if (!base64) return base64.erro_como_valor();
  return ConteudoRecebido::de_base64(**base64);
}

// An argument read, then the body with its value; the reader's failure is the answer.
template <class T, class F>
RespostaComando com(Resultado<T> lido, F&& corpo) {
  // Reading stops at the first argument that fails, so the body never runs with a missing value.
  if (!lido) return lido.erro_como_valor();
  return corpo(std::move(lido).valor());
}

template <class F>
RespostaComando com_conteudo(const PedidoComando& p, F&& corpo) {
  return com(conteudo(p), std::forward<F>(corpo));
}

// A text argument, then the file's contents, read in that order, then the body.
template <class F>
RespostaComando com_texto(const PedidoComando& p, std::string_view chave, F&& corpo) {
  return com(texto(p, chave), [&](const std::string* valor) { return corpo(*valor); });
}

template <class F>
RespostaComando com_texto_e_conteudo(const PedidoComando& p, std::string_view chave, F&& corpo) {
  // Nesting makes the text argument be read and checked first. A request with both a bad text and
  // bad contents reports the text's error, and the contents are read only afterward.
  return com_texto(p, chave, [&](const std::string& primeiro) {
    return com_conteudo(p, [&](ConteudoRecebido c) { return corpo(primeiro, std::move(c)); });
  });
}

using S = const ServicosComandos&;
using P = const PedidoComando&;

// The dispatcher takes the first entry whose name matches, so a repeated name would hide the later
// entry. Execucao::janela bodies run at once on the delivering thread, sincrona on the serial
// queue, tarefa on the worker pool, and consulta at once.
constexpr std::array<EntradaComando, 22> kTabela{{
    {COMANDO_FECHAR_JANELA, Execucao::janela,
     [](P p, S s) { return nulo(s.janela.fechar_janela(p.janela)); }},
    {COMANDO_REGISTAR_ESCUTA_PEDIDO_FECHO, Execucao::janela,
     [](P p, S s) {
       // The flag comes from the "ativo" key and must read as a bool; otherwise the reader's error
       // is the answer.
       return com(json::ler_argumento<bool>(p.argumentos, p.comando, "ativo"),
                  [&](bool ativo) { return nulo(s.janela.registar_escuta_pedido_fecho(ativo)); });
     }},
    {COMANDO_CONFIRMAR_RECECAO_PEDIDO_FECHO, Execucao::janela,
     [](P p, S s) {
       return com(json::ler_argumento<std::uint64_t>(p.argumentos, p.comando, "pedido"),
                  [&](std::uint64_t pedido) {
                    return nulo(s.janela.confirmar_rececao_pedido_fecho(pedido));
                  });
     }},
    {"escolher_pasta", Execucao::tarefa,
     [](P, S s) { return em_json(escolher_pasta(s.seletores)); }},
    {"escolher_ficheiro", Execucao::tarefa,
     [](P p, S s) {
       return com_texto(p, "extensao", [&](const std::string& extensao) {
         return em_json(escolher_ficheiro(extensao, s.seletores));
       });
     }},
    {"abrir_temporario", Execucao::sincrona,
     [](P p, S s) {
       // The copy goes under the services' temporary folder and is opened with the same opener
       // that abrir_no_sistema uses.
       return com_texto_e_conteudo(p, "nome", [&](const std::string& nome, ConteudoRecebido c) {
         return nulo(abrir_temporario(nome, std::move(c), s.pasta_temporaria, s.abrir_no_sistema));
       });
     }},
    {"gravar_ficheiro_binario", Execucao::sincrona,
     [](P p, S) {
       return com_texto_e_conteudo(p, "caminho",
                                   [](const std::string& caminho, ConteudoRecebido c) {
                                     return nulo(gravar_ficheiro_binario(caminho, std::move(c)));
                                   });
     }},
    {"criar_diretorio", Execucao::tarefa,
     [](P p, S) {
       return com_texto(p, "caminho", [](const auto& c) { return nulo(criar_diretorio(c)); });
     }},
    {"ler_ficheiro_binario", Execucao::sincrona,
     [](P p, S) {
       return com_texto(p, "caminho",
                        [](const auto& c) { return em_bytes(ler_ficheiro_binario(c)); });
     }},
    {"verificar_existe", Execucao::sincrona,
     [](P p, S) {
       return com_texto(p, "caminho", [](const auto& c) -> RespostaComando {
         // Answers true or false; there is no error once the path argument has been read.
         return ordered_json(verificar_existe(c));
       });
     }},
    {"abrir_no_sistema", Execucao::sincrona,
     [](P p, S s) {
       return com_texto(p, "caminhoOuUrl", [&](const std::string& alvo) -> RespostaComando {
         // The opener takes a C string: a NUL byte would open something else.
         if (auto c = caminho_da_pagina(alvo); !c) return c.erro_como_valor();
         return nulo(s.abrir_no_sistema(alvo));
       });
     }},
    {COMANDO_IMPRIMIR_PARA_PDF, Execucao::tarefa,
     [](P p, S s) {
       return com_texto(p, "caminho", [&](const std::string& caminho) {
         const json::Json* opcoes = json::procurar_argumento(p.argumentos, "opcoes");
         if (opcoes != nullptr && opcoes->is_null()) opcoes = nullptr;
         return nulo(s.janela.imprimir_para_pdf(caminho, opcoes));
       });
     }},
    {"exportar_pdf", Execucao::sincrona,
     [](P p, S s) {
       return com(presente(p, "manifesto"), [&](const json::Json* manifesto) -> RespostaComando {
         return pdf_export::exportar_pdf(s.exportacao, *manifesto);
       });
     }},
    {"exportar_lote", Execucao::sincrona,
     [](P p, S s) {
       // The list is passed to exportar_lote as it stands, whatever its JSON type.
       return com(presente(p, "listaDeManifestos"),
                  [&](const json::Json* lista) -> RespostaComando {
                    return pdf_export::exportar_lote(s.exportacao, *lista);
                  });
     }},
    {"estado_exportacao", Execucao::consulta,
     [](P p, S) { return com_texto(p, "idTarefa", pdf_export::estado_exportacao); }},
    {"cancelar_exportacao", Execucao::consulta,
     [](P p, S) { return com_texto(p, "idTarefa", pdf_export::cancelar_exportacao); }},
    {"analisar_pdf", Execucao::tarefa,
     [](P p, S) { return com_conteudo(p, pdf::comando_analisar_pdf); }},
    {"converter_para_pdfa", Execucao::tarefa,
     [](P p, S) { return com_conteudo(p, pdf::comando_converter_para_pdfa); }},
    {COMANDO_ALTERAR_URL_DESTINO, Execucao::janela,
     [](P p, S s) {
       return com_texto(p, "url",
                        [&](const auto& url) { return nulo(s.janela.alterar_url_destino(url)); });
     }},
    {COMANDO_DEFINIR_VERSAO_VELTO, Execucao::janela,
     [](P p, S s) {
       return com(json::ler_argumento_opcional<std::string>(p.argumentos, p.comando, "versao"),
                  [&](const std::optional<std::string>& versao) {
                    return nulo(s.janela.definir_versao_velto(versao));
                  });
     }},
    {"exportar_peca_escrita_pdfa", Execucao::tarefa,
     [](P p, S) -> RespostaComando {
       // These two bodies take the whole argument object and read their own keys. Their result
       // converts through RespostaComando's constructors.
       return pdf::comando_exportar_peca_escrita_pdfa(p.argumentos);
     }},
    {"exportar_lote_processo_pdfa", Execucao::tarefa,
     [](P p, S) -> RespostaComando {
       return pdf::comando_exportar_lote_processo_pdfa(p.argumentos);
     }},
}};

}  // namespace

// The table has static storage, so the returned reference stays valid for the program's whole run.
// procurar_comando depends on this when it returns the addresses of entries.
const std::array<EntradaComando, 22>& tabela_comandos() {
  return kTabela;
}

}  // namespace zavel::shell
