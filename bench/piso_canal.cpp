// The floor of a command's round trip in WebKitGTK: the smallest program that carries a call
// from a page to the UI process and back, with none of our scripts nor our channel. The page
// awaits N calls in sequence and the program prints the mean (total / N) in microseconds.
//   piso_canal rele [N]    the page's event to a relay in an isolated world, the relay's
//                          postMessage to a handler with reply, the answer back by another event
//   piso_canal direto [N]  postMessage straight from the page to a handler with reply
// The handler answers at once with a one-element array holding a short text, built in a
// context of its own, as the framework's answers are.

#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr char MUNDO[] = "piso";
constexpr char CANAL[] = "piso";

// Created on the first answer: made before the first web view, it keeps the page from loading.
JSCContext* contexto_respostas() {
  static JSCContext* contexto = jsc_context_new();
  return contexto;
}

// The page's calls carry the text "i"; its last message, "FIM <microseconds>", ends the run.
gboolean ao_receber(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* resposta,
                    gpointer) {
  if (jsc_value_is_string(valor)) {
    g_autofree char* texto = jsc_value_to_string(valor);
    if (std::string_view(texto).starts_with("FIM ")) {
      std::printf("%s\n", texto + 4);
      std::fflush(stdout);
      gtk_main_quit();
    }
  }
  g_autoptr(JSCValue) lista =
      jsc_value_new_array(contexto_respostas(), G_TYPE_STRING, "{\"i\":1}", G_TYPE_NONE);
  webkit_script_message_reply_return_value(resposta, lista);
  return TRUE;
}

constexpr char RELE[] = R"(
(() => {
  const canal = window.webkit.messageHandlers.piso;
  document.addEventListener('piso_pedido', (e) => {
    const d = e.detail;
    canal.postMessage(d).then((v) => document.dispatchEvent(
        new CustomEvent('piso_resposta', { detail: d + '\n' + String(v[0]) })));
  });
})();)";

// The page warms up for 50 calls before it measures, after its load.
constexpr char PAGINA[] = R"(<!doctype html><html><body><script>
const n = @N@;
const direto = @DIRETO@;
let pendente = null;
document.addEventListener('piso_resposta', (e) => { const p = pendente; pendente = null; p(e.detail); });
const chamar = direto ? (t) => window.webkit.messageHandlers.piso.postMessage(t)
    : (t) => new Promise((res) => {
        pendente = res;
        document.dispatchEvent(new CustomEvent('piso_pedido', { detail: t }));
      });
window.addEventListener('load', async () => {
  for (let i = 0; i < 50; i++) await chamar('i');
  const inicio = performance.now();
  for (let i = 0; i < n; i++) await chamar('i');
  const total = performance.now() - inicio;
  const fim = 'FIM ' + (total * 1000 / n).toFixed(0);
  if (direto) chamar(fim); else document.dispatchEvent(new CustomEvent('piso_pedido', { detail: fim }));
});
</script></body></html>)";

std::string substituir(std::string texto, std::string_view nome, std::string_view valor) {
  texto.replace(texto.find(nome), nome.size(), valor);
  return texto;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view modo = argc > 1 ? argv[1] : "rele";
  const int n = argc > 2 ? std::atoi(argv[2]) : 1000;
  if ((modo != "rele" && modo != "direto") || n <= 0) {
    std::fprintf(stderr, "uso: piso_canal rele|direto [N]\n");
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "piso_canal: sem ecrã\n");
    return 1;
  }
  const bool direto = modo == "direto";
  g_autoptr(WebKitUserContentManager) conteudo = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(conteudo, CANAL,
                                                                         direto ? nullptr : MUNDO);
  if (!direto) {
    WebKitUserScript* rele = webkit_user_script_new_for_world(
        RELE, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        MUNDO, nullptr, nullptr);
    webkit_user_content_manager_add_script(conteudo, rele);
    webkit_user_script_unref(rele);
  }
  g_signal_connect(conteudo, "script-message-with-reply-received::piso", G_CALLBACK(ao_receber),
                   nullptr);
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* vista = webkit_web_view_new_with_user_content_manager(conteudo);
  gtk_container_add(GTK_CONTAINER(janela), vista);
  gtk_window_set_default_size(GTK_WINDOW(janela), 400, 300);
  gtk_widget_show_all(janela);
  const std::string pagina = substituir(substituir(PAGINA, "@N@", std::to_string(n)), "@DIRETO@",
                                        direto ? "true" : "false");
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(vista), pagina.c_str(), "http://localhost/");
  gtk_main();
  gtk_widget_destroy(janela);
  return 0;
}
