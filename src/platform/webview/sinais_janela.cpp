// WebKit's and GTK's signals of one window, turned into the window's hooks. Every handler
// runs on the main thread; each finds the application (held weakly) and its window by label,
// so a window destroyed meanwhile, or an application gone, is simply not found.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "platform/webview/interno.hpp"
#include "platform/webview/nativo.hpp"

namespace zavel::webview {
namespace {

using Contexto = ContextoJanela;

// G_CALLBACK lets each handler keep its own signal signature, and every connection gets a fresh
// context through ligar_com_contexto.
template <class F>
void ligar(gpointer objeto, const char* sinal, F funcao, EstadoAplicacao& app,
           const std::string& rotulo) {
  ligar_com_contexto(objeto, sinal, G_CALLBACK(funcao), app, rotulo);
}

// The view has no URI before any load, and that case becomes an empty address.
std::string endereco_atual(WebKitWebView* vista) {
  const char* uri = webkit_web_view_get_uri(vista);
  return uri != nullptr ? uri : "";
}

// The framework hook sees every phase, while the window option ao_carregar sees only started and
// finished. A Janela handle is built from the application and the label for each call.
void chamar_carregamento(const Contexto& c, const Contexto::Encontrada& e,
                         const EventoCarregamento& evento) {
  JanelaNativa& j = *e.janela;
  Janela handle(e.app, c.rotulo);
  if (j.ganchos.ao_mudar_carregamento) j.ganchos.ao_mudar_carregamento(handle, evento);
  if (j.opcoes.ao_carregar &&
      (evento.fase == FaseCarregamento::iniciado || evento.fase == FaseCarregamento::terminado)) {
    j.opcoes.ao_carregar(handle, evento);
  }
}

void ao_mudar_carregamento(WebKitWebView* vista, WebKitLoadEvent fase, gpointer dados) {
  auto* c = static_cast<Contexto*>(dados);
  auto e = c->encontrar();
  if (!e) return;
  EventoCarregamento evento{};
  switch (fase) {
    case WEBKIT_LOAD_STARTED:
      evento.fase = FaseCarregamento::iniciado;
      // std::exchange reads and clears the flag, so only the first start after a load the program
      // asked for is marked as the program's.
      evento.pedido_do_programa = std::exchange(e->janela->carregamento_do_programa, false);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      evento.fase = FaseCarregamento::redirecionado;
      break;
    case WEBKIT_LOAD_COMMITTED:
      evento.fase = FaseCarregamento::confirmado;
      break;
    case WEBKIT_LOAD_FINISHED:
      evento.fase = FaseCarregamento::terminado;
      break;
  }
  evento.endereco = endereco_atual(vista);
  // A redirect of a load the page started is not shown in the view's address yet.
  if (fase == WEBKIT_LOAD_REDIRECTED) {
    if (WebKitWebResource* principal = webkit_web_view_get_main_resource(vista)) {
      if (const char* uri = webkit_web_resource_get_uri(principal)) evento.endereco = uri;
    }
  }
  chamar_carregamento(*c, *e, evento);
}

// Only the main frame's own document is the view's main resource: iframes' documents and
// subresources start here too and are left alone.
void ao_iniciar_recurso(WebKitWebView* vista, WebKitWebResource* recurso, WebKitURIRequest* pedido,
                        gpointer dados) {
  auto* c = static_cast<Contexto*>(dados);
  auto e = c->encontrar();
  if (!e || recurso != webkit_web_view_get_main_resource(vista)) return;
  EventoCarregamento evento{};
  evento.fase = FaseCarregamento::pedido;
  const char* uri = webkit_uri_request_get_uri(pedido);
  evento.endereco = uri != nullptr ? uri : "";
  chamar_carregamento(*c, *e, evento);
}

// Failures reach only the framework hook, never ao_carregar. The handler returns TRUE only when
// the hook reports the failure handled, which stops the rest of the signal's handling; otherwise
// WebKit goes on with its own.
gboolean ao_falhar_carregamento(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* erro,
                                gpointer dados) {
  auto* c = static_cast<Contexto*>(dados);
  auto e = c->encontrar();
  if (!e) return FALSE;
  JanelaNativa* j = e->janela;
  EventoCarregamento evento{};
  evento.fase = FaseCarregamento::falhou;
  evento.endereco = uri != nullptr ? uri : "";
  evento.erro = erro != nullptr ? erro->message : "";
  // g_error_matches is FALSE for a NULL error, so both flags stay false in that case.
  evento.interrompido_pela_politica = g_error_matches(
      erro, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
  evento.cancelado = g_error_matches(erro, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  Janela handle(e->app, c->rotulo);
  bool tratado =
      j->ganchos.ao_mudar_carregamento && j->ganchos.ao_mudar_carregamento(handle, evento);
  return tratado ? TRUE : FALSE;
}

// Returning FALSE leaves the decision to WebKit's default. Every refusal calls
// webkit_policy_decision_ignore and returns TRUE.
gboolean ao_decidir(WebKitWebView*, WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo,
                    gpointer dados) {
  auto* c = static_cast<Contexto*>(dados);
  auto e = c->encontrar();
  if (!e) return FALSE;
  JanelaNativa* j = e->janela;
  Janela handle(e->app, c->rotulo);
  // A response is refused only when a hook exists and returns false; with no hook, WebKit decides.
  if (tipo == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    if (!j->ganchos.ao_decidir_resposta) return FALSE;
    auto* resposta = WEBKIT_RESPONSE_POLICY_DECISION(decisao);
    WebKitURIRequest* pedido = webkit_response_policy_decision_get_request(resposta);
    RespostaNavegacao r{webkit_uri_request_get_uri(pedido),
                        webkit_response_policy_decision_is_main_frame_main_resource(resposta) != 0};
    if (j->ganchos.ao_decidir_resposta(handle, r)) return FALSE;
    webkit_policy_decision_ignore(decisao);
    return TRUE;
  }
  auto* navegacao = WEBKIT_NAVIGATION_POLICY_DECISION(decisao);
  WebKitNavigationAction* acao = webkit_navigation_policy_decision_get_navigation_action(navegacao);
  WebKitURIRequest* pedido = webkit_navigation_action_get_request(acao);
  const char* metodo = webkit_uri_request_get_http_method(pedido);
  // A request with no HTTP method is reported as GET.
  PedidoNavegacao p{webkit_uri_request_get_uri(pedido), metodo != nullptr ? metodo : "GET",
                    tipo == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION};
  if (p.nova_janela) {
    // No window is ever created here; the hook only decides what else happens.
    if (j->opcoes.ao_pedir_nova_janela) j->opcoes.ao_pedir_nova_janela(handle, p.endereco);
    webkit_policy_decision_ignore(decisao);
    return TRUE;
  }
  // A navigation proceeds when there is no ao_navegar hook or when the hook returns true.
  if (!j->opcoes.ao_navegar || j->opcoes.ao_navegar(handle, p)) return FALSE;
  webkit_policy_decision_ignore(decisao);
  return TRUE;
}

// window.open(): refused (NULL), after the hook has seen the address.
GtkWidget* ao_criar(WebKitWebView*, WebKitNavigationAction* acao, gpointer dados) {
  auto* c = static_cast<Contexto*>(dados);
  auto e = c->encontrar();
  // encontrar may find nothing; the request is refused all the same.
  JanelaNativa* j = e ? e->janela : nullptr;
  if (j != nullptr && j->opcoes.ao_pedir_nova_janela) {
    WebKitURIRequest* pedido = webkit_navigation_action_get_request(acao);
    j->opcoes.ao_pedir_nova_janela(Janela(e->app, c->rotulo), webkit_uri_request_get_uri(pedido));
  }
  return nullptr;
}

// WebKit shows no dialog of its own: alert and confirm are the page scripts' business.
gboolean ao_dialogo_script(WebKitWebView*, WebKitScriptDialog*, gpointer) {
  return TRUE;
}

// With no hook, WebKit's menu handling goes on. The hook's true is returned as TRUE, which stops
// that handling.
gboolean ao_menu_contexto(WebKitWebView*, WebKitContextMenu* menu, GdkEvent* evento,
                          WebKitHitTestResult* alvo, gpointer dados) {
  auto* c = static_cast<Contexto*>(dados);
  auto e = c->encontrar();
  if (!e || !e->janela->ganchos.ao_menu_contexto) return FALSE;
  JanelaNativa* j = e->janela;
  return j->ganchos.ao_menu_contexto(Janela(e->app, c->rotulo),
                                     MenuContextoNativo{menu, alvo, evento})
             ? TRUE
             : FALSE;
}

// GTK keeps the window open when delete-event returns TRUE. That happens only when the hook held
// the request through PedidoFecho.
gboolean ao_pedir_fecho(GtkWidget*, GdkEvent*, gpointer dados) {
  auto* c = static_cast<Contexto*>(dados);
  auto e = c->encontrar();
  if (!e || !e->janela->ganchos.ao_pedir_fecho) return FALSE;
  JanelaNativa* j = e->janela;
  PedidoFecho pedido;
  j->ganchos.ao_pedir_fecho(Janela(e->app, c->rotulo), pedido);
  return pedido.retido() ? TRUE : FALSE;
}

// Looks the window up directly instead of through encontrar, since it removes the entry. The
// geometry is saved first while the window is still whole; then the native pointers are cleared
// and the entry is erased.
void ao_destruir(GtkWidget*, gpointer dados) {
  auto* c = static_cast<Contexto*>(dados);
  auto partilhada = c->app.lock();
  if (!partilhada) return;
  EstadoAplicacao& app = *partilhada;
  auto it = app.janelas.find(c->rotulo);
  if (it == app.janelas.end()) return;
  guardar_geometria(app, *it->second);
  it->second->janela = nullptr;
  it->second->vista = nullptr;
  app.janelas.erase(it);
  bool vazia = false;
  {
    // The label set is changed under mutex_rotulos, and its emptiness is read under the same lock.
    // When the last label is gone, the main loop ends.
    std::lock_guard<std::mutex> trinco(app.mutex_rotulos);
    app.rotulos.erase(c->rotulo);
    vazia = app.rotulos.empty();
  }
  // Windows destroyed after the loop (the program is ending) have no loop to end.
  if (vazia && gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace

// Encontrada keeps the application's shared pointer, so the JanelaNativa pointer stays valid for
// the handler's call. An expired application or an unknown label gives nothing.
std::optional<ContextoJanela::Encontrada> ContextoJanela::encontrar() const {
  auto partilhada = app.lock();
  if (!partilhada) return std::nullopt;
  JanelaNativa* janela = partilhada->procurar(rotulo);
  if (janela == nullptr) return std::nullopt;
  return Encontrada{std::move(partilhada), janela};
}

// Each connection owns a heap ContextoJanela holding a weak reference and a copy of the label. The
// destroy notify deletes it when GLib destroys the connection's closure.
gulong ligar_com_contexto(gpointer objeto, const char* sinal, GCallback funcao,
                          EstadoAplicacao& app, const std::string& rotulo) {
  return g_signal_connect_data(
      objeto, sinal, funcao, new ContextoJanela{app.weak_from_this(), rotulo},
      +[](gpointer dados, GClosure*) { delete static_cast<ContextoJanela*>(dados); },
      GConnectFlags{});
}

// The view's load, policy, window, dialog and menu signals, and the GtkWindow's close and destroy
// signals, all go to handlers in this file. Each connection gets its own context for label r.
void ligar_sinais_janela(EstadoAplicacao& app, JanelaNativa& j) {
  const std::string& r = j.rotulo;
  ligar(j.vista, "load-changed", ao_mudar_carregamento, app, r);
  ligar(j.vista, "load-failed", ao_falhar_carregamento, app, r);
  ligar(j.vista, "resource-load-started", ao_iniciar_recurso, app, r);
  ligar(j.vista, "decide-policy", ao_decidir, app, r);
  ligar(j.vista, "create", ao_criar, app, r);
  ligar(j.vista, "script-dialog", ao_dialogo_script, app, r);
  ligar(j.vista, "context-menu", ao_menu_contexto, app, r);
  ligar(j.janela, "delete-event", ao_pedir_fecho, app, r);
  ligar(j.janela, "destroy", ao_destruir, app, r);
  if (!j.opcoes.arrastar_ficheiros) return;
  // The framework keeps dropped files from the page.
  gtk_drag_dest_unset(GTK_WIDGET(j.vista));
}

}  // namespace zavel::webview
