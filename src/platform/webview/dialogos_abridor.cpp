// Native file dialogs (GtkFileChooserNative, run on the main thread while the calling worker
// waits) and the system opener (GIO's default handler of an address or a path).

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "platform/webview/interno.hpp"

namespace zavel::webview {
namespace {

Resultado<std::optional<std::string>> escolher(EstadoAplicacao& app, GtkFileChooserAction acao,
                                               std::vector<Aplicacao::FiltroFicheiros> filtros) {
  return executar_e_esperar<std::optional<std::string>>(
      app, [acao, filtros = std::move(filtros)]() -> Resultado<std::optional<std::string>> {
        GtkFileChooserNative* dialogo =
            gtk_file_chooser_native_new(nullptr, nullptr, acao, nullptr, nullptr);
        for (const auto& f : filtros) {
          GtkFileFilter* filtro = gtk_file_filter_new();
          gtk_file_filter_set_name(filtro, f.nome.c_str());
          for (const auto& padrao : f.padroes) gtk_file_filter_add_pattern(filtro, padrao.c_str());
          gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialogo), filtro);
        }
        std::optional<std::string> escolhido;
        if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialogo)) == GTK_RESPONSE_ACCEPT) {
          if (char* nome = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogo))) {
            escolhido = nome;
            g_free(nome);
          }
        }
        g_object_unref(dialogo);
        return escolhido;
      });
}

}  // namespace

Resultado<std::optional<std::string>> Aplicacao::escolher_pasta() const {
  return escolher(*estado_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, {});
}

Resultado<std::optional<std::string>> Aplicacao::escolher_ficheiro(
    std::vector<FiltroFicheiros> filtros) const {
  return escolher(*estado_, GTK_FILE_CHOOSER_ACTION_OPEN, std::move(filtros));
}

Resultado<void> Aplicacao::abrir(const std::string& alvo) const {
  return executar_e_esperar<void>(*estado_, [alvo]() -> Resultado<void> {
    std::string uri;
    char* esquema = g_uri_parse_scheme(alvo.c_str());
    // One letter before ":" is a drive, never a scheme.
    if (esquema != nullptr && std::string_view(esquema).size() > 1) {
      uri = alvo;
    } else {
      GFile* ficheiro = g_file_new_for_path(alvo.c_str());
      char* u = g_file_get_uri(ficheiro);
      uri = u;
      g_free(u);
      g_object_unref(ficheiro);
    }
    g_free(esquema);
    GError* erro = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &erro)) {
      std::string texto = erro != nullptr ? erro->message : "g_app_info_launch_default_for_uri";
      g_clear_error(&erro);
      return falha(texto);
    }
    return {};
  });
}

}  // namespace zavel::webview
