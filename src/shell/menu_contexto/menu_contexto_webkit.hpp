#pragma once

// The main window's context menu on WebKitGTK: no menu outside editable fields; in them, the
// menu cut down to copy and paste, with the spelling entries of our own on top.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace zavel::shell {

// Runs a script in the page the menu belongs to (a chosen suggestion replaces the word).
using ExecutarScript = std::function<void(const std::string& script)>;

// Languages of WebKit's own spell checking, which marks the misspelt words: the first
// installed one is used.
inline constexpr const char* kIdiomasOrtografia[] = {"pt_PT", "pt_BR", "pt"};

// The context-menu filter, on the main thread before each menu: true when no menu is to open.
// Changes the menu in place; its failures leave the menu as it stands.
bool filtrar_menu_contexto(WebKitContextMenu* menu, WebKitHitTestResult* alvo,
                           const ExecutarScript& executar);

}  // namespace zavel::shell
