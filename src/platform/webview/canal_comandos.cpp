// The native end of the command channel: the handler registered for the relay's isolated
// world, the permission check on the window label and the origin the relay sent, and the
// answer carried back to the main thread.

#include <webkit2/webkit2.h>

#include <string>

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

void devolver(WebKitScriptMessageReply* resposta, const Resultado<JsonResposta>& resultado) {
  if (resultado) {
    JSCContext* contexto = contexto_respostas();
    const std::string texto = resultado->dump();
    JSCValue* valor = jsc_value_new_string(contexto, texto.c_str());
    webkit_script_message_reply_return_value(resposta, valor);
    g_object_unref(valor);
  } else {
    webkit_script_message_reply_return_error_message(resposta, resultado.erro().c_str());
  }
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
  return Responder([peso = app.weak_from_this(), ligacao](Resultado<JsonResposta> resultado) {
    auto app = peso.lock();
    if (!app) return;
    auto entregar = [ligacao, resultado = std::move(resultado)] {
      devolver(ligacao->resposta, resultado);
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

  Json mensagem;
  if (jsc_value_is_string(valor)) {
    char* texto = jsc_value_to_string(valor);
    mensagem = Json::parse(texto, nullptr, false);
    g_free(texto);
  }
  if (!mensagem.is_object() || !mensagem["origem"].is_string() ||
      !mensagem["comando"].is_string()) {
    responder(falha("invalid command message"));
    return TRUE;
  }
  // Moved, not copied: a file's content can be hundreds of megabytes of Base64.
  Json argumentos = Json::object();
  if (auto a = mensagem.find("argumentos"); a != mensagem.end()) argumentos = std::move(*a);
  PedidoComando pedido{mensagem["comando"].get<std::string>(), std::move(argumentos), canal->rotulo,
                       mensagem["origem"].get<std::string>(), responder};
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
