// The native end of the command channel: the handler registered for the relay's isolated
// world, the permission check on the window label and the origin the relay sent, and the
// answer carried back to the main thread.

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "comum/base64.hpp"
#include "json/argumentos.hpp"
#include "platform/memoria_partilhada.hpp"
#include "platform/webview/forma_resposta.hpp"
#include "platform/webview/interno.hpp"
#include "platform/webview/ligacao_direta.hpp"
#include "platform/webview/mensagens_bytes.hpp"
#include "platform/webview/scripts_pagina.hpp"

namespace zavel::webview {
namespace {

// Answers are built in a context of our own: the message's context belongs to WebKit and may
// be gone by the time a task answers.
JSCContext* contexto_respostas() {
  static JSCContext* contexto = jsc_context_new();
  return contexto;
}

// A value the page gets as it is when it is valid UTF-8 text (a file's Base64 needs no
// escaping and the page uses it unparsed), as JSON otherwise.
FormaResposta forma_do_valor(JsonResposta valor) {
  if (valor.is_string()) {
    std::string& texto = valor.get_ref<std::string&>();
    if (g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr)) {
      return RespostaTexto{std::move(texto)};
    }
  }
  return RespostaJson{valor.dump(-1, ' ', false, JsonResposta::error_handler_t::replace)};
}

// The answer's form, by either road: bytes go by `enviar_bloco` (a block's number, or why
// it could not be sent) ahead of the answer that names them.
template <class EnviarBloco>
FormaResposta forma_da_resposta(Resultado<Resposta> resultado, EnviarBloco enviar_bloco) {
  if (!resultado) return RespostaErro{resultado.erro()};
  if (auto* bytes = std::get_if<RespostaBytes>(&resultado.valor())) {
    Resultado<std::uint64_t> numero = enviar_bloco(bytes->bytes);
    if (!numero) return RespostaErro{numero.erro()};
    return RespostaBloco{*numero, bytes->bytes->tamanho()};
  }
  return forma_do_valor(std::move(std::get<JsonResposta>(resultado.valor())));
}

// Below this size a file's contents cross as their Base64 text: a block costs a message more.
constexpr std::size_t kBlocoMinimo = 64 * 1024;

// The bytes go to the window's web process as a block by WebKit's message; the relay, told
// its number and size, takes it there and makes the Base64 text.
Resultado<std::uint64_t> enviar_bloco_por_mensagem(JanelaNativa* janela, const std::string& rotulo,
                                                   const BytesPartilhados& bytes) {
  if (janela == nullptr || janela->vista == nullptr) return janela_inexistente(rotulo);
  if (auto fixado = bytes->fixar_tamanho(); !fixado) return fixado.erro_como_valor();
  GUnixFDList* descritores = g_unix_fd_list_new();
  GError* erro = nullptr;
  const bool juntou = g_unix_fd_list_append(descritores, bytes->descritor(), &erro) >= 0;
  std::uint64_t numero = 0;
  if (juntou) {
    numero = janela->proximo_bloco++;
    WebKitUserMessage* mensagem =
        webkit_user_message_new_with_fd_list(MENSAGEM_BYTES, parametros_bloco(numero), descritores);
    webkit_web_view_send_message_to_page(janela->vista, mensagem, nullptr, nullptr, nullptr);
  }
  g_object_unref(descritores);
  if (!juntou) {
    Erro falhou = falha(erro->message);
    g_error_free(erro);
    return falhou;
  }
  return numero;
}

// The same block as a frame on the page's connection.
Resultado<std::uint64_t> enviar_bloco_pela_ligacao(JanelaNativa* janela, const std::string& rotulo,
                                                   LigacaoDireta& ligacao,
                                                   const BytesPartilhados& bytes) {
  if (janela == nullptr) return janela_inexistente(rotulo);
  if (auto fixado = bytes->fixar_tamanho(); !fixado) return fixado.erro_como_valor();
  platform::FicheiroAberto copia(fcntl(bytes->descritor(), F_DUPFD_CLOEXEC, 0));
  if (!copia.aberto()) return falha(std::strerror(errno));
  const std::uint64_t numero = janela->proximo_bloco++;
  ligacao.enviar(Trama{TipoTrama::bloco, numero, {}, std::move(copia)});
  return numero;
}

// The requests read from a page's connection and not answered yet: past kPedidosEmCurso
// the connection is not read until some are answered. Main thread only.
constexpr std::size_t kPedidosEmCurso = 256;
struct EmCurso {
  std::size_t pedidos = 0;
};

void pedido_acabado(const std::weak_ptr<LigacaoDireta>& ligacao, EmCurso& em_curso) {
  --em_curso.pedidos;
  if (auto l = ligacao.lock()) l->retomar();
}

// Where an answer goes: WebKit's reply to the script message, or a frame on the connection
// the request came by (counted there until it is answered).
struct Destino {
  explicit Destino(WebKitScriptMessageReply* r) : resposta(webkit_script_message_reply_ref(r)) {}
  Destino(std::weak_ptr<LigacaoDireta> l, std::uint64_t n, std::shared_ptr<EmCurso> e)
      : ligacao(std::move(l)), id(n), em_curso(std::move(e)) {
    ++em_curso->pedidos;
  }
  ~Destino() {
    if (resposta != nullptr) webkit_script_message_reply_unref(resposta);
    if (em_curso == nullptr || respondido) return;
    // Never answered (its application gone): no longer counted, on the main thread.
    auto* fim = new std::pair(std::move(ligacao), std::move(em_curso));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer dados) -> gboolean {
          auto* f = static_cast<decltype(fim)>(dados);
          pedido_acabado(f->first, *f->second);
          return G_SOURCE_REMOVE;
        },
        fim, [](gpointer dados) { delete static_cast<decltype(fim)>(dados); });
  }
  Destino(const Destino&) = delete;
  Destino& operator=(const Destino&) = delete;
  WebKitScriptMessageReply* resposta = nullptr;
  std::weak_ptr<LigacaoDireta> ligacao;
  std::uint64_t id = 0;
  std::shared_ptr<EmCurso> em_curso;
  mutable bool respondido = false;
};

void devolver_a_webkit(EstadoAplicacao& app, const std::string& rotulo,
                       WebKitScriptMessageReply* resposta, Resultado<Resposta> resultado) {
  const FormaResposta forma =
      forma_da_resposta(std::move(resultado), [&](const BytesPartilhados& bytes) {
        return enviar_bloco_por_mensagem(app.procurar(rotulo), rotulo, bytes);
      });
  if (const auto* erro = std::get_if<RespostaErro>(&forma)) {
    webkit_script_message_reply_return_error_message(resposta, erro->mensagem.c_str());
    return;
  }
  JSCValue* valor = valor_da_resposta(contexto_respostas(), forma);
  webkit_script_message_reply_return_value(resposta, valor);
  g_object_unref(valor);
}

// The same answer as frames. Nothing is sent when the page's process is gone.
void devolver_pela_ligacao(EstadoAplicacao& app, const std::string& rotulo, const Destino& destino,
                           Resultado<Resposta> resultado) {
  destino.respondido = true;
  auto ligacao = destino.ligacao.lock();
  if (ligacao && ligacao->aberta()) {
    FormaResposta forma =
        forma_da_resposta(std::move(resultado), [&](const BytesPartilhados& bytes) {
          return enviar_bloco_pela_ligacao(app.procurar(rotulo), rotulo, *ligacao, bytes);
        });
    ligacao->enviar(trama_da_resposta(destino.id, std::move(forma)));
  }
  pedido_acabado(destino.ligacao, *destino.em_curso);
}

void devolver(EstadoAplicacao& app, const std::string& rotulo, const Destino& destino,
              Resultado<Resposta> resultado) {
  if (destino.resposta != nullptr) {
    devolver_a_webkit(app, rotulo, destino.resposta, std::move(resultado));
  } else {
    devolver_pela_ligacao(app, rotulo, destino, std::move(resultado));
  }
}

// The bytes to the page as a block only when its relay takes blocks and they are worth one;
// otherwise their Base64 text, made here on the answering thread (a worker, for file
// commands), never on the main loop.
Resultado<Resposta> forma_para_pagina(Resultado<Resposta> resultado, bool aceita_blocos) {
  if (!resultado) return resultado;
  auto* bytes = std::get_if<RespostaBytes>(&resultado.valor());
  if (bytes == nullptr || (aceita_blocos && bytes->bytes->tamanho() >= kBlocoMinimo)) {
    return resultado;
  }
  return Resposta(JsonResposta(codificar_base64(bytes->bytes->vista())));
}

struct Mensagem {
  std::string origem;
  bool aceita_blocos = false;
  std::string comando;
  Json argumentos;
  // A long argument the page's side decoded and sent as a block: its name and number.
  std::optional<std::pair<std::string, std::uint64_t>> bloco;
};

// The relay's text: "origem[\tb]\ncomando\nargumentos\n", each JSON ("\tb": the relay takes
// answers as blocks), then either nothing, or "chave\n" (JSON) and one more text argument as
// it is, or "[chave, número]\n": that argument came as a block. The long text is never parsed.
std::optional<Mensagem> ler_mensagem(std::string_view resto) {
  bool aceita_blocos = false;
  auto linha = [&resto, &aceita_blocos](bool primeira = false) -> std::optional<Json> {
    const auto fim = resto.find('\n');
    if (fim == std::string_view::npos) return std::nullopt;
    std::string_view texto = resto.substr(0, fim);
    resto.remove_prefix(fim + 1);
    if (primeira && texto.ends_with("\tb")) {
      aceita_blocos = true;
      texto.remove_suffix(2);
    }
    Json lido = Json::parse(texto, nullptr, false);
    if (lido.is_discarded()) return std::nullopt;
    return lido;
  };
  std::optional<Mensagem> mensagem;
  auto origem = linha(true);
  auto comando = origem ? linha() : std::nullopt;
  auto argumentos = comando ? linha() : std::nullopt;
  if (argumentos && origem->is_string() && comando->is_string()) {
    mensagem = Mensagem{origem->get<std::string>(), aceita_blocos, comando->get<std::string>(),
                        std::move(*argumentos), std::nullopt};
    if (!resto.empty()) {
      auto chave = linha();
      const bool objeto = mensagem->argumentos.is_object();
      if (objeto && chave && chave->is_string()) {
        mensagem->argumentos[chave->get<std::string>()] = std::string(resto);
      } else if (objeto && chave && resto.empty() && chave->is_array() && chave->size() == 2 &&
                 (*chave)[0].is_string() && (*chave)[1].is_number_unsigned()) {
        mensagem->bloco.emplace((*chave)[0].get<std::string>(), (*chave)[1].get<std::uint64_t>());
      } else {
        mensagem.reset();
      }
    }
  }
  return mensagem;
}

std::optional<Mensagem> ler_mensagem(JSCValue* valor) {
  if (!jsc_value_is_string(valor)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(valor);
  gsize tamanho = 0;
  const auto* dados = static_cast<const char*>(g_bytes_get_data(bytes, &tamanho));
  auto mensagem = ler_mensagem(std::string_view(dados, tamanho));
  g_bytes_unref(bytes);
  return mensagem;
}

// A block was taken from the window's store: the connections it held back read again.
void bloco_tomado(JanelaNativa& janela) {
  for (auto& [pagina, ligacao] : janela.ligacoes) ligacao->retomar();
}

// The block a request names, taken from those its window received (after the request's
// permission is checked: a refused request's block is only let go). An argument that is not
// a file's contents gets its text back (a valid Base64 text decoded and encoded again is the
// same text).
bool juntar_bloco(EstadoAplicacao& app, const std::string& rotulo, Mensagem& mensagem,
                  PedidoComando* pedido) {
  if (!mensagem.bloco) return true;
  JanelaNativa* janela = app.procurar(rotulo);
  if (janela == nullptr) return false;
  auto& [chave, numero] = *mensagem.bloco;
  std::optional<BytesPartilhados> bytes = janela->bytes_recebidos.tomar(numero);
  bloco_tomado(*janela);
  if (!bytes) return false;
  if (pedido == nullptr) return true;
  if (app.configuracao.argumentos_base64.contains(chave)) {
    pedido->bytes.emplace(chave, std::move(*bytes));
  } else {
    pedido->argumentos[chave] = codificar_base64((*bytes)->vista());
  }
  return true;
}

// The destination stays alive until the answer, which is always given on the main thread. The
// application is held weakly: an answer that comes after it is gone is dropped.
Responder criar_responder(EstadoAplicacao& app, const std::string& rotulo,
                          std::shared_ptr<const Destino> destino, bool aceita_blocos) {
  return Responder([peso = app.weak_from_this(), destino = std::move(destino), rotulo,
                    aceita_blocos](Resultado<Resposta> resultado) {
    auto app = peso.lock();
    if (!app) return;
    auto entregar = [peso, destino, rotulo,
                     resultado = forma_para_pagina(std::move(resultado), aceita_blocos)]() mutable {
      if (auto app = peso.lock()) devolver(*app, rotulo, *destino, std::move(resultado));
    };
    if (app->no_fio_principal()) {
      entregar();
    } else {
      (void)postar(*app, std::move(entregar));
    }
  });
}

// A request, by whichever road it came: read, checked against the window's permissions and
// handed to the program's handler; every path answers once.
void tratar_pedido(EstadoAplicacao& app, const std::string& rotulo,
                   std::optional<Mensagem> mensagem, std::shared_ptr<const Destino> destino) {
  Responder responder =
      criar_responder(app, rotulo, std::move(destino), mensagem && mensagem->aceita_blocos);
  if (!mensagem) {
    responder(falha("invalid command message"));
    return;
  }
  PedidoComando pedido{std::move(mensagem->comando), std::move(mensagem->argumentos), rotulo,
                       std::move(mensagem->origem), responder};
  if (pedido.argumentos.is_null()) pedido.argumentos = Json::object();
  // Before any of the request's bytes are taken in or encoded.
  if (!comando_autorizado(app.configuracao.permissoes, pedido.janela, pedido.origem,
                          pedido.comando)) {
    juntar_bloco(app, rotulo, *mensagem, nullptr);
    responder(falha(texto_comando_recusado(pedido.comando)));
    return;
  }
  if (!juntar_bloco(app, rotulo, *mensagem, &pedido)) {
    responder(falha("invalid command message"));
    return;
  }
  if (pedido.comando == COMANDO_ESCUTAR) {
    // The relay delivers events to this document from now on.
    responder(JsonResposta(nullptr));
    return;
  }
  bool tratado = false;
  try {
    tratado = app.configuracao.tratador_comandos && app.configuracao.tratador_comandos(pedido);
  } catch (const std::exception& e) {
    // A handler must not throw; the page still gets an answer.
    responder(falha(e.what()));
    return;
  }
  if (!tratado) responder(falha(json::texto_comando_desconhecido(pedido.comando)));
}

gboolean ao_receber_mensagem(WebKitUserContentManager*, JSCValue* valor,
                             WebKitScriptMessageReply* resposta, gpointer dados) {
  auto* canal = static_cast<ContextoJanela*>(dados);
  auto partilhada = canal->app.lock();
  if (!partilhada) return FALSE;
  tratar_pedido(*partilhada, canal->rotulo, ler_mensagem(valor),
                std::make_shared<const Destino>(resposta));
  return TRUE;
}

// Kept until the request that follows takes it. On the page's connection a full store holds
// the reading back, so nothing is dropped there; by WebKit's message nothing holds the page
// back, and past the bound a new block is refused.
void guardar_bloco(JanelaNativa& janela, std::uint64_t numero, platform::FicheiroAberto descritor,
                   bool pela_ligacao) {
  if (!pela_ligacao && janela.bytes_recebidos.cheio()) return;
  auto aberta = platform::MemoriaPartilhada::abrir_recebida(descritor.largar());
  if (!aberta) return;
  janela.bytes_recebidos.guardar(
      numero, std::make_shared<const platform::MemoriaPartilhada>(std::move(aberta).valor()));
}

// What the page's process sends on its connection: requests and the blocks they name.
void ao_receber_trama(const std::weak_ptr<EstadoAplicacao>& peso, const std::string& rotulo,
                      const std::weak_ptr<LigacaoDireta>& ligacao,
                      const std::shared_ptr<EmCurso>& em_curso, Trama trama) {
  auto app = peso.lock();
  JanelaNativa* janela = app ? app->procurar(rotulo) : nullptr;
  if (janela != nullptr && trama.tipo == TipoTrama::pedido) {
    tratar_pedido(*app, rotulo, ler_mensagem(trama.conteudo),
                  std::make_shared<const Destino>(ligacao, trama.numero, em_curso));
  } else if (janela != nullptr && trama.tipo == TipoTrama::bloco) {
    guardar_bloco(*janela, trama.numero, std::move(trama.descritor), true);
  }
}

// The reply without a connection: the page's requests then go by WebKit's messages.
void recusar_ligacao(WebKitUserMessage* mensagem) {
  webkit_user_message_send_reply(mensagem, webkit_user_message_new(MENSAGEM_LIGACAO, nullptr));
}

// The page's process asks for its connection ("(t)": its page's number) and gets the other
// end in the reply; a page whose connection is open gets none (its requests then go by
// WebKit's messages). A connection that closed is replaced.
void ligar_pagina(EstadoAplicacao& app, JanelaNativa& janela, WebKitUserMessage* mensagem) {
  GVariant* parametros = webkit_user_message_get_parameters(mensagem);
  if (parametros == nullptr || !g_variant_is_of_type(parametros, G_VARIANT_TYPE("(t)"))) {
    recusar_ligacao(mensagem);
    return;
  }
  guint64 pagina = 0;
  g_variant_get(parametros, "(t)", &pagina);
  // One connection per page: a process cannot take the one another page of the window holds.
  auto existente = janela.ligacoes.find(pagina);
  int par[2] = {-1, -1};
  if ((existente != janela.ligacoes.end() && existente->second->aberta()) ||
      !criar_par_ligacao(par)) {
    recusar_ligacao(mensagem);
    return;
  }
  auto ligacao = std::make_shared<std::weak_ptr<LigacaoDireta>>();
  auto em_curso = std::make_shared<EmCurso>();
  // Not read while the page owes the program too much: answers it has not read, requests
  // not answered yet, blocks not taken yet.
  LigacaoDireta::Fluxo fluxo{true, [peso = app.weak_from_this(), rotulo = janela.rotulo, em_curso] {
                               auto app = peso.lock();
                               JanelaNativa* janela = app ? app->procurar(rotulo) : nullptr;
                               return em_curso->pedidos < kPedidosEmCurso &&
                                      (janela == nullptr || !janela->bytes_recebidos.cheio());
                             }};
  auto nova = LigacaoDireta::abrir(
      par[0],
      [peso = app.weak_from_this(), rotulo = janela.rotulo, ligacao, em_curso](Trama trama) {
        ao_receber_trama(peso, rotulo, *ligacao, em_curso, std::move(trama));
      },
      [peso = app.weak_from_this(), rotulo = janela.rotulo, pagina, ligacao] {
        auto app = peso.lock();
        JanelaNativa* janela = app ? app->procurar(rotulo) : nullptr;
        if (janela == nullptr) return;
        auto it = janela->ligacoes.find(pagina);
        if (it != janela->ligacoes.end() && it->second == ligacao->lock()) {
          janela->ligacoes.erase(it);
        }
      },
      std::move(fluxo));
  *ligacao = nova;
  janela.ligacoes[pagina] = std::move(nova);
  GUnixFDList* descritores = g_unix_fd_list_new();
  g_unix_fd_list_append(descritores, par[1], nullptr);
  close(par[1]);
  webkit_user_message_send_reply(
      mensagem, webkit_user_message_new_with_fd_list(MENSAGEM_LIGACAO, nullptr, descritores));
  g_object_unref(descritores);
}

// The web extension's messages: a block for a request that follows (when the page has no
// connection of its own), or the ask for that connection.
gboolean ao_receber_da_pagina(WebKitWebView*, WebKitUserMessage* mensagem, gpointer dados) {
  const char* nome = webkit_user_message_get_name(mensagem);
  const bool bloco = g_strcmp0(nome, MENSAGEM_BYTES) == 0;
  if (!bloco && g_strcmp0(nome, MENSAGEM_LIGACAO) != 0) return FALSE;
  auto encontrada = static_cast<ContextoJanela*>(dados)->encontrar();
  if (!bloco) {
    if (encontrada) {
      ligar_pagina(*encontrada->app, *encontrada->janela, mensagem);
    } else {
      recusar_ligacao(mensagem);
    }
    return TRUE;
  }
  auto recebido = ler_bloco(webkit_user_message_get_parameters(mensagem),
                            webkit_user_message_get_fd_list(mensagem));
  if (recebido && encontrada) {
    guardar_bloco(*encontrada->janela, recebido->numero, std::move(recebido->descritor), false);
  }
  return TRUE;
}

}  // namespace

void ligar_bytes_recebidos(EstadoAplicacao& app, JanelaNativa& janela) {
  ligar_com_contexto(janela.vista, "user-message-received", G_CALLBACK(ao_receber_da_pagina), app,
                     janela.rotulo);
}

void ligar_canal_comandos(EstadoAplicacao& app, JanelaNativa& janela,
                          WebKitUserContentManager* conteudo) {
  webkit_user_content_manager_register_script_message_handler_with_reply(conteudo, CANAL_NATIVO,
                                                                         MUNDO_RELE);
  const std::string sinal = std::string("script-message-with-reply-received::") + CANAL_NATIVO;
  ligar_com_contexto(conteudo, sinal.c_str(), G_CALLBACK(ao_receber_mensagem), app, janela.rotulo);

  auto adicionar = [conteudo](const std::string& fonte, const char* mundo) {
    WebKitUserScript* script =
        mundo == nullptr
            ? webkit_user_script_new(fonte.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
            : webkit_user_script_new_for_world(fonte.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, mundo,
                                               nullptr, nullptr);
    webkit_user_content_manager_add_script(conteudo, script);
    webkit_user_script_unref(script);
  };
  adicionar(script_rele(), MUNDO_RELE);
  adicionar(script_api_pagina(), nullptr);
  adicionar(script_facilidades(), nullptr);
  if (!janela.opcoes.script_pagina.empty()) adicionar(janela.opcoes.script_pagina, nullptr);
}

}  // namespace zavel::webview
