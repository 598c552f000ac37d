#pragma once

// The shell's page scripts of the two windows.

#include <string>
#include <string_view>

namespace zavel::shell {

// "if (window.top === window) window.__ZAVEL_VERSION__ = "1.0.3";"
std::string script_versao(std::string_view versao);

// The main window's script, with its context-menu placeholder replaced by the empty text.
std::string script_wrapper();

}  // namespace zavel::shell
