// The window-geometry facility: size, position and maximized state of each window that is not
// excluded, kept in one JSON file of the configuration folder, restored when the window is
// built (hidden) and written when it goes.

#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/gravacao_substituicao.hpp"
#include "platform/webview/interno.hpp"

namespace zavel::webview {
namespace {

// A window is tracked only when geometry is configured with a non-empty file name and its label is
// not excluded; every public function here returns at once otherwise.
bool acompanhada(const EstadoAplicacao& app, const std::string& rotulo) {
  const auto& g = app.configuracao.geometria;
  return g.has_value() && !g->ficheiro.empty() &&
         std::find(g->excluidas.begin(), g->excluidas.end(), rotulo) == g->excluidas.end();
}

// Only reached after acompanhada has confirmed that `geometria` holds a value.
std::filesystem::path caminho_ficheiro(const EstadoAplicacao& app) {
  return std::filesystem::path(g_get_user_config_dir()) / app.configuracao.identificador /
         app.configuracao.geometria->ficheiro;
}

// Parses with exceptions off. A missing, unreadable, malformed or non-object file reads as an
// empty object, so a damaged file is overwritten by the next save instead of stopping it.
nlohmann::json ler_geometrias(const EstadoAplicacao& app) {
  std::ifstream entrada(caminho_ficheiro(app), std::ios::binary);
  if (!entrada) return nlohmann::json::object();
  std::stringstream texto;
  texto << entrada.rdbuf();
  auto valor = nlohmann::json::parse(texto.str(), nullptr, false);
  return valor.is_object() ? valor : nlohmann::json::object();
}

// Records only while the window is visible and not maximized, so the stored values remain the
// normal geometry to come back to. FALSE lets the event continue to other handlers.
gboolean ao_configurar(GtkWidget* widget, GdkEvent*, gpointer dados) {
  auto e = static_cast<ContextoJanela*>(dados)->encontrar();
  if (!e) return FALSE;
  JanelaNativa* j = e->janela;
  if (!gtk_widget_get_visible(widget) || gtk_window_is_maximized(j->janela)) return FALSE;
  gtk_window_get_position(j->janela, &j->geometria.x, &j->geometria.y);
  gtk_window_get_size(j->janela, &j->geometria.largura, &j->geometria.altura);
  j->geometria.conhecida = true;
  return FALSE;
}

// The flag follows every state change, so an unmaximize clears it as a maximize sets it.
gboolean ao_mudar_estado(GtkWidget*, GdkEventWindowState* evento, gpointer dados) {
  auto e = static_cast<ContextoJanela*>(dados)->encontrar();
  if (!e) return FALSE;
  e->janela->geometria.maximizada = (evento->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

}  // namespace

// Each part is applied on its own: the size needs two positive integers, the position two
// integers, and a missing or wrongly typed entry leaves GTK's default. The maximized flag is
// stored directly as well as requested from GTK.
void restaurar_geometria(EstadoAplicacao& app, JanelaNativa& j) {
  if (!acompanhada(app, j.rotulo)) return;
  const auto todas = ler_geometrias(app);
  auto it = todas.find(j.rotulo);
  if (it == todas.end() || !it->is_object()) return;
  const auto& g = *it;
  auto inteiro = [&g](const char* chave) -> std::optional<int> {
    auto v = g.find(chave);
    if (v == g.end() || !v->is_number_integer()) return std::nullopt;
    return v->get<int>();
  };
  if (auto l = inteiro("largura"), a = inteiro("altura"); l && a && *l > 0 && *a > 0) {
    gtk_window_set_default_size(j.janela, *l, *a);
  }
  if (auto x = inteiro("x"), y = inteiro("y"); x && y) gtk_window_move(j.janela, *x, *y);
  if (auto m = g.find("maximizada"); m != g.end() && m->is_boolean() && m->get<bool>()) {
    gtk_window_maximize(j.janela);
    j.geometria.maximizada = true;
  }
}

void acompanhar_geometria(EstadoAplicacao& app, JanelaNativa& j) {
  if (!acompanhada(app, j.rotulo)) return;
  // The handlers find the record by label: an event after the destroy signal finds none.
  ligar_com_contexto(j.janela, "configure-event", G_CALLBACK(ao_configurar), app, j.rotulo);
  ligar_com_contexto(j.janela, "window-state-event", G_CALLBACK(ao_mudar_estado), app, j.rotulo);
}

// Nothing is written until a normal geometry has been seen. The file is read again first, so the
// entries of other windows survive and only this label's entry is replaced.
void guardar_geometria(EstadoAplicacao& app, JanelaNativa& j) {
  if (!acompanhada(app, j.rotulo) || !j.geometria.conhecida) return;
  auto todas = ler_geometrias(app);
  todas[j.rotulo] = {{"x", j.geometria.x},
                     {"y", j.geometria.y},
                     {"largura", j.geometria.largura},
                     {"altura", j.geometria.altura},
                     {"maximizada", j.geometria.maximizada}};
  const auto destino = caminho_ficheiro(app);
  std::error_code erro;
  // The error_code form does not throw. A folder that cannot be made only leaves the write that
  // follows to fail, and its result is ignored as well.
  std::filesystem::create_directories(destino.parent_path(), erro);
  // Written beside, flushed and moved over, so a crash never leaves half a file.
  (void)platform::gravar_ficheiro_substituindo(destino, todas.dump());
}

}  // namespace zavel::webview
