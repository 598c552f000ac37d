#include "shell/base/janela_webview.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>

namespace zavel::shell {

namespace {

// Only X11 tells where a window is; elsewhere (Wayland) GTK answers 0, 0 for every window.
Resultado<void> posicoes_conhecidas() {
  GdkDisplay* ecra = gdk_display_get_default();
  if (ecra != nullptr && GDK_IS_X11_DISPLAY(ecra)) return {};
  return falha("o servidor gráfico não dá a posição das janelas");
}

// A task to run once, by whichever comes first: the frame clock's "after-paint" or a timeout
// (a window that paints nothing must not keep the loading window for ever). The clock is
// held until then: the window, and with it the clock, may be gone before the timeout.
struct TarefaUnica {
  std::function<void()> tarefa;
  GdkFrameClock* relogio = nullptr;  // a reference of ours
  gulong sinal = 0;
  guint temporizador = 0;

  static void correr(TarefaUnica* t) {
    if (t->sinal != 0) g_signal_handler_disconnect(t->relogio, t->sinal);
    if (t->relogio != nullptr) g_object_unref(t->relogio);
    if (t->temporizador != 0) g_source_remove(t->temporizador);
    auto tarefa = std::move(t->tarefa);
    delete t;
    tarefa();
  }
};

constexpr guint TEMPO_MAXIMO_PINTURA_MS = 1500;

}  // namespace

Resultado<void> JanelaWebview::definir_posicao(Posicao posicao) {
  return janela_.definir_posicao(posicao);
}

Resultado<Posicao> JanelaWebview::posicao_exterior() {
  if (auto conhecidas = posicoes_conhecidas(); !conhecidas) return conhecidas.erro_como_valor();
  return janela_.posicao_exterior();
}

Resultado<Tamanho> JanelaWebview::tamanho_exterior() {
  return janela_.tamanho_exterior();
}

Resultado<std::vector<Monitor>> JanelaWebview::monitores() {
  return janela_.monitores();
}

Resultado<std::optional<Monitor>> JanelaWebview::monitor_principal() {
  return janela_.monitor_principal();
}

void JanelaWebview::depois_de_pintar(std::function<void()> tarefa) {
  auto partilhada = std::make_shared<std::function<void()>>(std::move(tarefa));
  auto enviado = janela_.executar_nativo([partilhada](WebKitWebView*, GtkWindow* janela) {
    auto* t = new TarefaUnica{std::move(*partilhada)};
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(janela));
    t->relogio = gdk != nullptr ? gdk_window_get_frame_clock(gdk) : nullptr;
    if (t->relogio == nullptr) return TarefaUnica::correr(t);
    g_object_ref(t->relogio);
    t->sinal = g_signal_connect_swapped(
        t->relogio, "after-paint", G_CALLBACK(+[](TarefaUnica* u) { TarefaUnica::correr(u); }), t);
    t->temporizador = g_timeout_add(
        TEMPO_MAXIMO_PINTURA_MS,
        +[](gpointer dados) -> gboolean {
          auto* u = static_cast<TarefaUnica*>(dados);
          u->temporizador = 0;
          TarefaUnica::correr(u);
          return G_SOURCE_REMOVE;
        },
        t);
  });
  // The window is gone: nothing will paint, so do not wait.
  if (!enviado && *partilhada) (*partilhada)();
}

}  // namespace zavel::shell
