// The program's web-process extension. WebKitGTK's UI process is not told which word a context
// menu is about (after a right click there is only a caret), so at menu time, on a misspelt
// word, this selects the word around the caret and hands it over with the menu. The suggestion
// chosen later replaces the selection.

#include <gmodule.h>
#include <webkit2/webkit-web-extension.h>

namespace {

// Runs in a script world of its own: the page's scripts cannot change what it calls.
constexpr const char* kMundo = "zavel-menu-contexto";

constexpr const char* kSelecionarPalavra = R"JS((function () {
  const letra = /[\p{L}'\u2019-]/u;
  const alargar = (texto, inicio, fim) => {
    if (inicio === fim) {
      while (inicio > 0 && letra.test(texto[inicio - 1])) inicio--;
      while (fim < texto.length && letra.test(texto[fim])) fim++;
    }
    return [inicio, fim];
  };
  let doc = document;
  let el = doc.activeElement;
  while (el && (el.tagName === 'IFRAME' || el.tagName === 'FRAME')) {
    try { doc = el.contentDocument; } catch (e) { return ''; }
    if (!doc) return '';
    el = doc.activeElement;
  }
  if (el && (el.tagName === 'TEXTAREA' || el.tagName === 'INPUT') &&
      typeof el.selectionStart === 'number') {
    const [a, b] = alargar(el.value, el.selectionStart, el.selectionEnd);
    el.setSelectionRange(a, b);
    return el.value.slice(a, b);
  }
  const sel = doc.getSelection();
  if (!sel || sel.rangeCount === 0) return '';
  if (!sel.isCollapsed) return sel.toString();
  const no = sel.anchorNode;
  if (!no || no.nodeType !== Node.TEXT_NODE) return '';
  const [a, b] = alargar(no.data, sel.anchorOffset, sel.anchorOffset);
  const r = doc.createRange();
  r.setStart(no, a);
  r.setEnd(no, b);
  sel.removeAllRanges();
  sel.addRange(r);
  return r.toString();
})())JS";

bool tem_entrada_ortografia(WebKitContextMenu* menu) {
  for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next) {
    switch (webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(l->data))) {
      case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
      case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
      case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
      case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        return true;
      default:
        break;
    }
  }
  return false;
}

gboolean menu_contexto(WebKitWebPage* pagina, WebKitContextMenu* menu, WebKitWebHitTestResult* alvo,
                       gpointer) {
  if (!webkit_hit_test_result_context_is_editable(WEBKIT_HIT_TEST_RESULT(alvo)) ||
      !tem_entrada_ortografia(menu)) {
    return FALSE;
  }
  static WebKitScriptWorld* mundo = webkit_script_world_new_with_name(kMundo);
  // Deprecated in this API version with no replacement in it (its successor is a new API).
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* quadro = webkit_web_page_get_main_frame(pagina);
  G_GNUC_END_IGNORE_DEPRECATIONS
  JSCContext* contexto = webkit_frame_get_js_context_for_script_world(quadro, mundo);
  JSCValue* palavra = jsc_context_evaluate(contexto, kSelecionarPalavra, -1);
  if (palavra != nullptr && jsc_value_is_string(palavra)) {
    char* texto = jsc_value_to_string(palavra);
    webkit_context_menu_set_user_data(menu, g_variant_new_string(texto));
    g_free(texto);
  }
  g_clear_object(&palavra);
  g_object_unref(contexto);
  // The menu's entries are untouched; the user data goes with it all the same.
  return TRUE;
}

void pagina_criada(WebKitWebExtension*, WebKitWebPage* pagina, gpointer) {
  g_signal_connect(pagina, "context-menu", G_CALLBACK(menu_contexto), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extensao) {
  g_signal_connect(extensao, "page-created", G_CALLBACK(pagina_criada), nullptr);
}
