// The native end of the command channel: the handler registered for the relay's isolated
// world, the permission check on the window label and the origin the relay sent, and the
// answer carried back to the main thread.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "comum/base64.hpp"
#include "json/argumentos.hpp"
#include "platform/webview/interno.hpp"
#include "platform/webview/scripts_pagina.hpp"

namespace zavel::webview {
namespace {

// Answers are built in a context of our own: the message's context belongs to WebKit and may
// be gone by the time a task answers.
JSCContext* contexto_respostas() {
  static JSCContext* contexto = jsc_context_new();
  return contexto;
}

// The answer in the form the relay tells apart without reading it: a text answer as one
// string, as it is (a file's Base64 needs no escaping and the page uses it unparsed); any other
// answer as an array holding its JSON text. The text is released before WebKit copies it.
JSCValue* valor_resposta(JsonResposta valor) {
  JSCContext* contexto = contexto_respostas();
  if (valor.is_string()) {
    std::string texto = std::move(valor.get_ref<std::string&>());
    valor = nullptr;
    if (g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr)) {
      return jsc_value_new_string(contexto, texto.c_str());
    }
    valor = std::move(texto);
  }
  const std::string json = valor.dump(-1, ' ', false, JsonResposta::error_handler_t::replace);
  return jsc_value_new_array(contexto, G_TYPE_STRING, json.c_str(), G_TYPE_NONE);
}

void devolver(WebKitScriptMessageReply* resposta, Resultado<Resposta> resultado) {
  if (resultado) {
    auto& dado = resultado.valor();
    JSCValue* valor =
        std::holds_alternative<RespostaBytes>(dado)
            ? valor_resposta(codificar_base64(std::get<RespostaBytes>(dado).bytes->vista()))
            : valor_resposta(std::move(std::get<JsonResposta>(dado)));
    webkit_script_message_reply_return_value(resposta, valor);
    g_object_unref(valor);
  } else {
    webkit_script_message_reply_return_error_message(resposta, resultado.erro().c_str());
  }
}

struct Mensagem {
  std::string origem;
  std::string comando;
  Json argumentos;
};

// The relay's text: "origem\ncomando\nargumentos\n", each JSON, then either nothing or
// "chave\n" (JSON) and one more text argument as it is. The long text is never parsed.
std::optional<Mensagem> ler_mensagem(JSCValue* valor) {
  if (!jsc_value_is_string(valor)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(valor);
  gsize tamanho = 0;
  const auto* dados = static_cast<const char*>(g_bytes_get_data(bytes, &tamanho));
  std::string_view resto(dados, tamanho);
  auto linha = [&resto]() -> std::optional<Json> {
    const auto fim = resto.find('\n');
    if (fim == std::string_view::npos) return std::nullopt;
    Json lido = Json::parse(resto.substr(0, fim), nullptr, false);
    resto.remove_prefix(fim + 1);
    if (lido.is_discarded()) return std::nullopt;
    return lido;
  };
  std::optional<Mensagem> mensagem;
  auto origem = linha();
  auto comando = origem ? linha() : std::nullopt;
  auto argumentos = comando ? linha() : std::nullopt;
  if (argumentos && origem->is_string() && comando->is_string()) {
    mensagem =
        Mensagem{origem->get<std::string>(), comando->get<std::string>(), std::move(*argumentos)};
    if (!resto.empty()) {
      auto chave = linha();
      if (chave && chave->is_string() && mensagem->argumentos.is_object()) {
        mensagem->argumentos[chave->get<std::string>()] = std::string(resto);
      } else {
        mensagem.reset();
      }
    }
  }
  g_bytes_unref(bytes);
  return mensagem;
}

// The reply stays alive until the answer, which is always given on the main thread. The
// application is held weakly: an answer that comes after it is gone is dropped.
Responder criar_responder(EstadoAplicacao& app, WebKitScriptMessageReply* resposta) {
  struct Ligacao {
    explicit Ligacao(WebKitScriptMessageReply* r) : resposta(webkit_script_message_reply_ref(r)) {}
    ~Ligacao() { webkit_script_message_reply_unref(resposta); }
    Ligacao(const Ligacao&) = delete;
    Ligacao& operator=(const Ligacao&) = delete;
    WebKitScriptMessageReply* resposta;
  };
  auto ligacao = std::make_shared<Ligacao>(resposta);
  return Responder([peso = app.weak_from_this(), ligacao](Resultado<Resposta> resultado) {
    auto app = peso.lock();
    if (!app) return;
    auto entregar = [ligacao, resultado = std::move(resultado)]() mutable {
      devolver(ligacao->resposta, std::move(resultado));
    };
    if (app->no_fio_principal()) {
      entregar();
    } else {
      (void)postar(*app, std::move(entregar));
    }
  });
}

gboolean ao_receber_mensagem(WebKitUserContentManager*, JSCValue* valor,
                             WebKitScriptMessageReply* resposta, gpointer dados) {
  auto* canal = static_cast<ContextoJanela*>(dados);
  auto partilhada = canal->app.lock();
  if (!partilhada) return FALSE;
  EstadoAplicacao& app = *partilhada;
  Responder responder = criar_responder(app, resposta);

  auto mensagem = ler_mensagem(valor);
  if (!mensagem) {
    responder(falha("invalid command message"));
    return TRUE;
  }
  PedidoComando pedido{std::move(mensagem->comando),
                       std::move(mensagem->argumentos),
                       canal->rotulo,
                       std::move(mensagem->origem),
                       responder,
                       {}};
  if (pedido.argumentos.is_null()) pedido.argumentos = Json::object();

  if (!comando_autorizado(app.configuracao.permissoes, pedido.janela, pedido.origem,
                          pedido.comando)) {
    responder(falha(texto_comando_recusado(pedido.comando)));
    return TRUE;
  }
  if (pedido.comando == COMANDO_ESCUTAR) {
    // The relay delivers events to this document from now on.
    responder(JsonResposta(nullptr));
    return TRUE;
  }
  bool tratado = false;
  try {
    tratado = app.configuracao.tratador_comandos && app.configuracao.tratador_comandos(pedido);
  } catch (const std::exception& e) {
    // A handler must not throw; the page still gets an answer.
    responder(falha(e.what()));
    return TRUE;
  }
  if (!tratado) responder(falha(json::texto_comando_desconhecido(pedido.comando)));
  return TRUE;
}

}  // namespace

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
