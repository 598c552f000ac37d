/*
 * Lower-cases UTF-8 through GLib and frees the result with g_free. When GLib returns null, the
 * input comes back unchanged.
 */
#include "comum/texto_unicode.hpp"

#include <glib.h>

#include <memory>

namespace zavel {

std::string minusculas_unicode(std::string_view utf8) {
  std::unique_ptr<gchar, decltype(&g_free)> baixo(
      g_utf8_strdown(utf8.data(), static_cast<gssize>(utf8.size())), &g_free);
  return baixo ? std::string(baixo.get()) : std::string(utf8);
}

}  // namespace zavel
