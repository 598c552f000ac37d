// Building a window from its options: the GTK window, its web view with a content manager of
// its own (so that the command channel knows the calling window) and the window's signals.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/webview/interno.hpp"

namespace zavel::webview {

// A '/' is inserted only when the path lacks one. "app.html" and "/app.html" both give
// ORIGEM_LOCAL followed by "/app.html". An empty path gives ORIGEM_LOCAL followed by "/".
std::string endereco_embutido(std::string_view caminho) {
  std::string endereco(ORIGEM_LOCAL);
  if (caminho.empty() || caminho.front() != '/') endereco += '/';
  return endereco + std::string(caminho);
}

namespace {

// The settings are returned with one reference, which the caller releases once the view holds
// them.
WebKitSettings* definicoes_vista() {
  WebKitSettings* definicoes = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(definicoes, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(definicoes, FALSE);
  return definicoes;
}

void aplicar_opcoes(GtkWindow* janela, const OpcoesJanela& o) {
  gtk_window_set_title(janela, o.titulo.c_str());
  gtk_window_set_default_size(janela, static_cast<gint>(o.largura), static_cast<gint>(o.altura));
  gtk_window_set_resizable(janela, o.redimensionavel);
  gtk_window_set_decorated(janela, o.moldura);
  gtk_window_set_keep_above(janela, o.sempre_no_topo);
  // Only a centred window gets a position; otherwise GTK places it.
  if (o.centrada) gtk_window_set_position(janela, GTK_WIN_POS_CENTER);
}

}  // namespace

Resultado<Janela> Aplicacao::construir_janela(OpcoesJanela opcoes) const {
  EstadoAplicacao& app = *estado_;
  // The three checks fail before any GTK or WebKit object is made, so a refused window leaves
  // nothing behind. The label must be non-empty and unused.
  if (!app.no_fio_principal()) return falha("as janelas constroem-se no fio principal");
  if (opcoes.rotulo.empty()) return falha("uma janela precisa de um rótulo");
  if (app.procurar(opcoes.rotulo) != nullptr) {
    return falha("já existe uma janela com o rótulo " + opcoes.rotulo);
  }
  auto nativa = std::make_unique<JanelaNativa>();
  nativa->rotulo = opcoes.rotulo;
  nativa->opcoes = std::move(opcoes);
  JanelaNativa& j = *nativa;

  // Each window gets its own content manager, wired to the command channel before the view exists.
  // The view is then built on the application's shared context.
  WebKitUserContentManager* conteudo = webkit_user_content_manager_new();
  ligar_canal_comandos(app, j, conteudo);
  WebKitSettings* definicoes = definicoes_vista();
  j.vista = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.contexto,
                                         "user-content-manager", conteudo, "settings", definicoes,
                                         nullptr));
  // The view keeps its own references to the content manager and settings, so ours are dropped at
  // once.
  g_object_unref(conteudo);
  g_object_unref(definicoes);
  ligar_bytes_recebidos(app, j);

  j.janela = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  aplicar_opcoes(j.janela, j.opcoes);
  gtk_container_add(GTK_CONTAINER(j.janela), GTK_WIDGET(j.vista));
  restaurar_geometria(app, j);

  // The map takes ownership, and j stays valid because the unique_ptr's object does not move. The
  // label set is guarded by mutex_rotulos, so it is updated under that lock, after the window is
  // already in janelas.
  app.janelas[j.rotulo] = std::move(nativa);
  {
    std::lock_guard<std::mutex> trinco(app.mutex_rotulos);
    app.rotulos.insert(j.rotulo);
  }
  // Signals and geometry tracking are connected only once the window is registered under its
  // label.
  ligar_sinais_janela(app, j);
  acompanhar_geometria(app, j);

  // The page gets the window's size before its first load, although the window is hidden.
  gtk_widget_show(GTK_WIDGET(j.vista));
  // Realizing the window and allocating the view its default size gives the page real dimensions
  // before the window is shown.
  gtk_widget_realize(GTK_WIDGET(j.janela));
  gint largura = 0;
  gint altura = 0;
  gtk_window_get_size(j.janela, &largura, &altura);
  GtkAllocation area{0, 0, largura, altura};
  gtk_widget_size_allocate(GTK_WIDGET(j.vista), &area);

  const std::string endereco = j.opcoes.conteudo == ConteudoJanela::embutido
                                   ? endereco_embutido(j.opcoes.endereco)
                                   : j.opcoes.endereco;
  // The flag is set just before the load starts, so the first load is marked as the program's own.
  j.carregamento_do_programa = true;
  webkit_web_view_load_uri(j.vista, endereco.c_str());
  return Janela(estado_, j.rotulo);
}

Resultado<void> Aplicacao::instalar_ganchos(const std::string& rotulo,
                                            GanchosJanela ganchos) const {
  // Only hooks that are set replace the window's current ones. An empty hook in ganchos leaves the
  // existing one in place. The window is looked up by label through com_janela.
  return com_janela<void>(*estado_, rotulo, [&ganchos](JanelaNativa& j) -> Resultado<void> {
    if (ganchos.ao_mudar_carregamento)
      j.ganchos.ao_mudar_carregamento = ganchos.ao_mudar_carregamento;
    if (ganchos.ao_decidir_resposta) j.ganchos.ao_decidir_resposta = ganchos.ao_decidir_resposta;
    if (ganchos.ao_menu_contexto) j.ganchos.ao_menu_contexto = ganchos.ao_menu_contexto;
    if (ganchos.ao_pedir_fecho) j.ganchos.ao_pedir_fecho = ganchos.ao_pedir_fecho;
    return {};
  });
}

}  // namespace zavel::webview
