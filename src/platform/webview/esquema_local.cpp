// The embedded assets (a GResource compiled into the program, compressed) served on our own
// scheme. Nothing else is reachable through it: no file of the disk.

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/webview/interno.hpp"

namespace zavel::webview {
namespace {

// The match is on the exact, case-sensitive suffix. "/a.HTML" falls to application/octet-stream,
// and ".ts" files are served as text/plain.
std::string tipo_mime(const std::string& caminho) {
  auto termina = [&](const char* fim) {
    const std::string f(fim);
    return caminho.size() >= f.size() &&
           caminho.compare(caminho.size() - f.size(), f.size(), f) == 0;
  };
  if (termina(".html")) return "text/html";
  if (termina(".css")) return "text/css";
  if (termina(".js")) return "text/javascript";
  if (termina(".png")) return "image/png";
  if (termina(".svg")) return "image/svg+xml";
  if (termina(".ts")) return "text/plain";
  return "application/octet-stream";
}

// dados is the prefix string copied at registration. With prefix "/p", a request for "/css/a.css"
// looks up "/p/css/a.css", and "/" looks up "/p/index.html".
void servir(WebKitURISchemeRequest* pedido, gpointer dados) {
  const auto& prefixo = *static_cast<const std::string*>(dados);
  std::string caminho = webkit_uri_scheme_request_get_path(pedido);
  if (caminho.empty() || caminho == "/") caminho = "/index.html";
  const std::string completo = prefixo + caminho;
  GBytes* bytes = nullptr;
  // A path containing "/.." is never looked up and ends as a not-found error, like a missing
  // resource.
  if (caminho.find("/..") == std::string::npos) {
    bytes = g_resources_lookup_data(completo.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  }
  if (bytes == nullptr) {
    GError* erro = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s não existe", caminho.c_str());
    webkit_uri_scheme_request_finish_error(pedido, erro);
    g_error_free(erro);
    return;
  }
  // The stream reads from the resource bytes, and the response is given their exact size. After
  // finishing, every local reference is released.
  GInputStream* fluxo = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* resposta =
      webkit_uri_scheme_response_new(fluxo, static_cast<gint64>(g_bytes_get_size(bytes)));
  std::string mime = tipo_mime(caminho);
  webkit_uri_scheme_response_set_content_type(resposta, mime.c_str());
  webkit_uri_scheme_response_set_status(resposta, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(pedido, resposta);
  g_object_unref(resposta);
  g_object_unref(fluxo);
  g_bytes_unref(bytes);
}

}  // namespace

void registar_esquema_local(EstadoAplicacao& app, WebKitWebContext* contexto) {
  const std::string esquema(ESQUEMA_LOCAL);
  // The context keeps a copy of what the handler needs: it outlives the application's state.
  webkit_web_context_register_uri_scheme(
      contexto, esquema.c_str(), servir, new std::string(app.configuracao.prefixo_recursos),
      +[](gpointer dados) { delete static_cast<std::string*>(dados); });
  // The scheme is registered as secure and CORS-enabled on the same context that serves it.
  WebKitSecurityManager* seguranca = webkit_web_context_get_security_manager(contexto);
  webkit_security_manager_register_uri_scheme_as_secure(seguranca, esquema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(seguranca, esquema.c_str());
}

}  // namespace zavel::webview
