// Native file dialogs (GtkFileChooserNative, shown on the main thread and answered through
// its "response" signal while the calling worker waits) and the system opener (GIO's default
// handler of an address or a path).

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <future>
#include <utility>

#include "platform/webview/interno.hpp"

namespace zavel::webview {

// One picker on screen: its dialog (one reference of ours, released when it answers) and the
// waiting worker's promise, kept in the application so that the end of the loop can answer
// a picker that is still open.
struct SeletorAberto {
  GtkFileChooserNative* dialogo = nullptr;
  gulong sinal_resposta = 0;
  std::promise<Resultado<std::optional<std::string>>> resposta;
};

namespace {

void responder(EstadoAplicacao& app, SeletorAberto* seletor,
               Resultado<std::optional<std::string>> escolha) {
  app.seletores_abertos.erase(seletor);
  seletor->resposta.set_value(std::move(escolha));
  g_signal_handler_disconnect(seletor->dialogo, seletor->sinal_resposta);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(seletor->dialogo));
  g_object_unref(seletor->dialogo);
  delete seletor;
}

struct DadosResposta {
  std::weak_ptr<EstadoAplicacao> app;
  SeletorAberto* seletor;
};

// The dialog's answer, on the main thread, in the order the user gives them: no nested loop.
void ao_responder(GtkNativeDialog* dialogo, gint resposta, gpointer dados) {
  auto* d = static_cast<DadosResposta*>(dados);
  auto app = d->app.lock();
  if (!app) return;
  std::optional<std::string> escolhido;
  if (resposta == GTK_RESPONSE_ACCEPT) {
    if (char* nome = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogo))) {
      escolhido = nome;
      g_free(nome);
    }
  }
  responder(*app, d->seletor, std::move(escolhido));
}

Resultado<std::optional<std::string>> escolher(EstadoAplicacao& app, GtkFileChooserAction acao,
                                               std::vector<Aplicacao::FiltroFicheiros> filtros) {
  if (app.no_fio_principal()) return falha("os seletores esperam-se fora do fio principal");
  // The picker until the main thread takes it; a task dropped without running (the loop has
  // ended) answers its worker all the same.
  struct Entrega {
    SeletorAberto* seletor = new SeletorAberto;
    ~Entrega() {
      if (seletor == nullptr) return;
      seletor->resposta.set_value(falha("o ciclo de eventos terminou"));
      delete seletor;
    }
  };
  auto entrega = std::make_shared<Entrega>();
  auto futuro = entrega->seletor->resposta.get_future();
  auto mostrar = [peso = app.weak_from_this(), acao, filtros = std::move(filtros), entrega] {
    auto app = peso.lock();
    if (!app || app->terminado.load()) return;
    SeletorAberto* seletor = std::exchange(entrega->seletor, nullptr);
    seletor->dialogo = gtk_file_chooser_native_new(nullptr, nullptr, acao, nullptr, nullptr);
    for (const auto& f : filtros) {
      GtkFileFilter* filtro = gtk_file_filter_new();
      gtk_file_filter_set_name(filtro, f.nome.c_str());
      for (const auto& padrao : f.padroes) gtk_file_filter_add_pattern(filtro, padrao.c_str());
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(seletor->dialogo), filtro);
    }
    app->seletores_abertos.insert(seletor);
    seletor->sinal_resposta = g_signal_connect_data(
        seletor->dialogo, "response", G_CALLBACK(ao_responder), new DadosResposta{peso, seletor},
        +[](gpointer dados, GClosure*) { delete static_cast<DadosResposta*>(dados); },
        GConnectFlags{});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(seletor->dialogo));
  };
  // A refused post drops the task, whose picker then answers.
  (void)postar(app, std::move(mostrar));
  entrega.reset();
  // This worker waits for its own dialog only; the main loop keeps running meanwhile.
  return futuro.get();
}

}  // namespace

void fechar_seletores_abertos(EstadoAplicacao& app) {
  while (!app.seletores_abertos.empty()) {
    responder(app, *app.seletores_abertos.begin(), std::optional<std::string>{});
  }
}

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
