#pragma once

// The window's own WebKit and GTK objects, handed to the shell's rooms that call WebKit
// themselves (printing, the context menu). Main thread only; valid during the call.

#include <webkit2/webkit2.h>

namespace zavel::webview {

struct VistaNativa {
  WebKitWebView* vista;
  GtkWindow* janela;
};

// The context menu about to open, what is under the pointer, and the event that opened it.
struct MenuContextoNativo {
  WebKitContextMenu* menu;
  WebKitHitTestResult* alvo;
  GdkEvent* evento;
};

}  // namespace zavel::webview
