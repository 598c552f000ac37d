#pragma once

#include <string>
#include <string_view>

namespace zavel {

// Full Unicode lower-casing of UTF-8 text (GLib's case tables, special casings included).
std::string minusculas_unicode(std::string_view utf8);

}  // namespace zavel
