/*
 * Carries out the Janela handle's operations on a window that lives on the main thread. Each
 * operation either goes through com_janela, which runs it there and waits for its result or a
 * missing-window error, or through postar_na_janela, which posts it without waiting and skips a
 * window gone by then. Positions and sizes leave and enter in physical pixels: GTK's logical
 * values are multiplied by the integer scale factor on the way out and divided by it on the way
 * in. depois_de_pintar ties a task to the next paint or a timeout through a TarefaUnica that frees
 * itself.
 */
#include "platform/webview/janela.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <limits>

#include "platform/webview/interno.hpp"
#include "platform/webview/nativo.hpp"

namespace zavel::webview {
namespace {

// Clamps before the cast so an out-of-range product becomes the nearest int32 limit, e.g. 2^30 × 4
// gives 2147483647.
std::int32_t saturar(double valor) {
  return static_cast<std::int32_t>(std::clamp<double>(
      valor, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

int escala(GtkWindow* janela) {
  return gtk_widget_get_scale_factor(GTK_WIDGET(janela));
}

// GDK gives logical geometry; each value is scaled by the monitor's factor, e.g. 1920×1080 at
// (1920, 0) with factor 2 gives 3840×2160 at (3840, 0).
Monitor monitor_de(GdkMonitor* m) {
  GdkRectangle area;
  gdk_monitor_get_geometry(m, &area);
  const int f = gdk_monitor_get_scale_factor(m);
  return Monitor{
      {area.x * f, area.y * f},
      {static_cast<std::uint32_t>(area.width * f), static_cast<std::uint32_t>(area.height * f)},
      static_cast<double>(f)};
}

// Posted without waiting; the window may be gone by the time it runs.
Resultado<void> postar_na_janela(const std::shared_ptr<EstadoAplicacao>& app,
                                 const std::string& rotulo, std::function<void(JanelaNativa&)> f) {
  // The window is looked up again when the task runs, so one destroyed between posting and running
  // is skipped without a word.
  auto tarefa = [app, rotulo, f = std::move(f)] {
    if (JanelaNativa* j = app->procurar(rotulo)) f(*j);
  };
  // On the main thread the check comes first, so the caller gets an error instead of a silent
  // skip.
  if (app->no_fio_principal()) {
    if (app->procurar(rotulo) == nullptr) return janela_inexistente(rotulo);
    tarefa();
    return {};
  }
  return postar(*app, std::move(tarefa));
}

// A task to run once, by whichever comes first: the frame clock's "after-paint" or a timeout
// (a window that paints nothing must not keep its caller waiting for ever). The clock is
// held until then: the window, and with it the clock, may be gone before the timeout.
struct TarefaUnica {
  std::function<void()> tarefa;
  GdkFrameClock* relogio = nullptr;  // a reference of ours
  // Zero means not connected or not added; correr tests each before undoing it.
  gulong sinal = 0;
  guint temporizador = 0;

  // Both triggers are undone before the task runs, so the other cannot fire on the freed struct.
  // The task is moved out before the delete, which lets it run after its holder is gone.
  static void correr(TarefaUnica* t) {
    if (t->sinal != 0) g_signal_handler_disconnect(t->relogio, t->sinal);
    if (t->relogio != nullptr) g_object_unref(t->relogio);
    if (t->temporizador != 0) g_source_remove(t->temporizador);
    auto tarefa = std::move(t->tarefa);
    delete t;
    tarefa();
  }
};

}  // namespace

// Reads the shared label set under its lock from any thread, with no trip to the main loop.
bool Janela::existe() const {
  std::lock_guard<std::mutex> trinco(app_->mutex_rotulos);
  return app_->rotulos.contains(rotulo_);
}

Resultado<void> Janela::mostrar() const {
  return com_janela<void>(*app_, rotulo_, [](JanelaNativa& j) -> Resultado<void> {
    gtk_widget_show_all(GTK_WIDGET(j.janela));
    gtk_window_present(j.janela);
    return {};
  });
}

Resultado<void> Janela::focar() const {
  return com_janela<void>(*app_, rotulo_, [](JanelaNativa& j) -> Resultado<void> {
    gtk_window_present(j.janela);
    gtk_widget_grab_focus(GTK_WIDGET(j.vista));
    return {};
  });
}

// The hook gets a new handle for the same window and a request it may hold; the window is
// destroyed only when no hook is set or the hook left the request unheld.
Resultado<void> Janela::fechar() const {
  return postar_na_janela(app_, rotulo_, [app = app_, rotulo = rotulo_](JanelaNativa& j) {
    // As a request from the window manager: the close hook may hold it.
    PedidoFecho pedido;
    if (j.ganchos.ao_pedir_fecho) j.ganchos.ao_pedir_fecho(Janela(app, rotulo), pedido);
    if (!pedido.retido()) gtk_widget_destroy(GTK_WIDGET(j.janela));
  });
}

// Destroys without consulting the close hook.
Resultado<void> Janela::destruir() const {
  return postar_na_janela(app_, rotulo_,
                          [](JanelaNativa& j) { gtk_widget_destroy(GTK_WIDGET(j.janela)); });
}

Resultado<void> Janela::maximizar() const {
  return com_janela<void>(*app_, rotulo_, [](JanelaNativa& j) -> Resultado<void> {
    gtk_window_maximize(j.janela);
    return {};
  });
}

Resultado<void> Janela::desmaximizar() const {
  return com_janela<void>(*app_, rotulo_, [](JanelaNativa& j) -> Resultado<void> {
    gtk_window_unmaximize(j.janela);
    return {};
  });
}

Resultado<bool> Janela::maximizada() const {
  return com_janela<bool>(*app_, rotulo_, [](JanelaNativa& j) -> Resultado<bool> {
    return gtk_window_is_maximized(j.janela) != FALSE;
  });
}

// GTK's logical position is scaled, e.g. (100, 50) with factor 2 gives (200, 100).
Resultado<Posicao> Janela::posicao_exterior() const {
  return com_janela<Posicao>(*app_, rotulo_, [](JanelaNativa& j) -> Resultado<Posicao> {
    gint x = 0;
    gint y = 0;
    gtk_window_get_position(j.janela, &x, &y);
    const int f = escala(j.janela);
    return Posicao{saturar(double(x) * f), saturar(double(y) * f)};
  });
}

Resultado<Tamanho> Janela::tamanho_exterior() const {
  return com_janela<Tamanho>(*app_, rotulo_, [](JanelaNativa& j) -> Resultado<Tamanho> {
    const int f = escala(j.janela);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(j.janela));
    // A realized, visible window is measured by its frame extents, decorations included; otherwise
    // GTK's own size for the window is scaled.
    if (gdk != nullptr && gtk_widget_get_visible(GTK_WIDGET(j.janela))) {
      GdkRectangle moldura;
      gdk_window_get_frame_extents(gdk, &moldura);
      return Tamanho{static_cast<std::uint32_t>(moldura.width * f),
                     static_cast<std::uint32_t>(moldura.height * f)};
    }
    gint l = 0;
    gint a = 0;
    gtk_window_get_size(j.janela, &l, &a);
    return Tamanho{static_cast<std::uint32_t>(l * f), static_cast<std::uint32_t>(a * f)};
  });
}

// Integer division drops the remainder, e.g. (301, 100) with factor 2 moves to (150, 50).
Resultado<void> Janela::definir_posicao(Posicao posicao) const {
  return com_janela<void>(*app_, rotulo_, [posicao](JanelaNativa& j) -> Resultado<void> {
    const int f = escala(j.janela);
    gtk_window_move(j.janela, posicao.x / f, posicao.y / f);
    return {};
  });
}

Resultado<std::vector<Monitor>> Janela::monitores() const {
  return com_janela<std::vector<Monitor>>(
      *app_, rotulo_, [](JanelaNativa& j) -> Resultado<std::vector<Monitor>> {
        GdkDisplay* ecra = gtk_widget_get_display(GTK_WIDGET(j.janela));
        std::vector<Monitor> lista;
        for (int i = 0; i < gdk_display_get_n_monitors(ecra); ++i) {
          lista.push_back(monitor_de(gdk_display_get_monitor(ecra, i)));
        }
        return lista;
      });
}

// A display without a primary monitor gives an empty optional, not an error.
Resultado<std::optional<Monitor>> Janela::monitor_principal() const {
  return com_janela<std::optional<Monitor>>(
      *app_, rotulo_, [](JanelaNativa& j) -> Resultado<std::optional<Monitor>> {
        GdkMonitor* m =
            gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(j.janela)));
        if (m == nullptr) return std::optional<Monitor>{};
        return std::optional<Monitor>(monitor_de(m));
      });
}

// Fire and forget: no callback is passed, so the script's result and errors are not reported.
Resultado<void> Janela::avaliar_script(std::string script) const {
  return postar_na_janela(app_, rotulo_, [script = std::move(script)](JanelaNativa& j) {
    webkit_web_view_evaluate_javascript(j.vista, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  });
}

// `endereco` is captured by reference because com_janela returns only after the task has run or
// been refused. The flag marks the load as the program's until WebKit reports that it has started.
Resultado<void> Janela::navegar(std::string endereco) const {
  return com_janela<void>(*app_, rotulo_, [&endereco](JanelaNativa& j) -> Resultado<void> {
    j.carregamento_do_programa = true;
    webkit_web_view_load_uri(j.vista, endereco.c_str());
    return {};
  });
}

Resultado<void> Janela::carregar_html_alternativo(std::string html, std::string endereco) const {
  return com_janela<void>(*app_, rotulo_, [&](JanelaNativa& j) -> Resultado<void> {
    j.carregamento_do_programa = true;
    // The same address serves as both the content's address and its base address.
    webkit_web_view_load_alternate_html(j.vista, html.c_str(), endereco.c_str(), endereco.c_str());
    return {};
  });
}

Resultado<std::string> Janela::endereco() const {
  return com_janela<std::string>(*app_, rotulo_, [](JanelaNativa& j) -> Resultado<std::string> {
    const char* uri = webkit_web_view_get_uri(j.vista);
    // A view with no address yet gives an empty string.
    return std::string(uri != nullptr ? uri : "");
  });
}

Resultado<void> Janela::executar_nativo(std::function<void(const VistaNativa&)> trabalho) const {
  return postar_na_janela(app_, rotulo_, [trabalho = std::move(trabalho)](JanelaNativa& j) {
    trabalho(VistaNativa{j.vista, j.janela});
  });
}

// Without history this does nothing.
Resultado<void> Janela::voltar() const {
  return postar_na_janela(app_, rotulo_, [](JanelaNativa& j) {
    if (webkit_web_view_can_go_back(j.vista)) webkit_web_view_go_back(j.vista);
  });
}

Resultado<void> Janela::depois_de_pintar(std::function<void()> tarefa, unsigned limite_ms) const {
  // Shared so that, when posting fails, the task is still here to run at once below.
  auto partilhada = std::make_shared<std::function<void()>>(std::move(tarefa));
  auto enviado = postar_na_janela(app_, rotulo_, [partilhada, limite_ms](JanelaNativa& j) {
    auto* t = new TarefaUnica{std::move(*partilhada)};
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(j.janela));
    t->relogio = gdk != nullptr ? gdk_window_get_frame_clock(gdk) : nullptr;
    // A window that is not realized has no frame clock, so the task runs at once.
    if (t->relogio == nullptr) return TarefaUnica::correr(t);
    g_object_ref(t->relogio);
    t->sinal = g_signal_connect_swapped(
        t->relogio, "after-paint", G_CALLBACK(+[](TarefaUnica* u) { TarefaUnica::correr(u); }), t);
    t->temporizador = g_timeout_add(
        limite_ms,
        +[](gpointer dados) -> gboolean {
          auto* u = static_cast<TarefaUnica*>(dados);
          // Cleared first so correr does not remove the source that is being dispatched;
          // G_SOURCE_REMOVE ends it instead.
          u->temporizador = 0;
          TarefaUnica::correr(u);
          return G_SOURCE_REMOVE;
        },
        t);
  });
  // The window is gone: nothing will paint, so do not wait.
  if (!enviado && *partilhada) (*partilhada)();
  return enviado;
}

// Window positions are reported as known only on an X11 display; on any other display server, or
// with no display, this returns an error.
Resultado<void> posicoes_janelas_conhecidas() {
  GdkDisplay* ecra = gdk_display_get_default();
  if (ecra != nullptr && GDK_IS_X11_DISPLAY(ecra)) return {};
  return falha("o servidor gráfico não dá a posição das janelas");
}

}  // namespace zavel::webview
