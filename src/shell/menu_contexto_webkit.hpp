#pragma once

// The main window's context menu on WebKitGTK: no menu outside editable fields; in them, the
// menu cut down to copy and paste, with the spelling entries of our own on top.

#include <webkit2/webkit2.h>

namespace zavel::shell {

// Before the first page of the context loads: WebKit's spell checking in Portuguese (it marks
// the misspelt words) and the folder of our web-process extension, which hands over the word
// under the pointer with each menu.
void preparar_contexto_ortografia(WebKitWebContext* contexto);

// Installs the filter on the main window's view, once; it stays for the view's life.
void registar_filtro_menu_contexto(WebKitWebView* vista);

// The filter itself (the view's "context-menu" signal): true when no menu is to open.
gboolean filtrar_menu_contexto(WebKitWebView* vista, WebKitContextMenu* menu, GdkEvent* evento,
                               WebKitHitTestResult* alvo, gpointer dados);

}  // namespace zavel::shell
