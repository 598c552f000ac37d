/*
 * Runs PDF prints on a WebKit view, at most one at a time per view. Requests wait in a queue
 * stored as GObject data on the view, so the queue is freed with the view. iniciar configures the
 * GTK print settings and page setup and starts the operation. Its finished signal restores the
 * background setting, clears the busy flag and starts the next request. The state of a running
 * print travels as the signal data and is owned until finished deletes it.
 */
#include "shell/impressao/impressao_webkit.hpp"

#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace zavel::shell {
namespace {

constexpr const char* kFilaImpressoes = "zavel-fila-impressoes";

template <class T>
struct Libertar {
  // Lets a unique_ptr drop a GObject reference.
  void operator()(T* objeto) const { g_object_unref(objeto); }
};
template <class T>
using Objeto = std::unique_ptr<T, Libertar<T>>;

struct LibertarPapel {
  void operator()(GtkPaperSize* papel) const { gtk_paper_size_free(papel); }
};

// Prints waiting for the view, and whether one is running; kept on the view itself so that it
// goes with it.
struct FilaImpressoes {
  std::deque<PedidoImpressao> pendentes;
  bool ocupada = false;
};

FilaImpressoes& fila_de(WebKitWebView* vista) {
  auto* fila = static_cast<FilaImpressoes*>(g_object_get_data(G_OBJECT(vista), kFilaImpressoes));
  // Created lazily on first use; the destroy callback deletes it when the data is removed or the
  // view is finalized.
  if (fila == nullptr) {
    fila = new FilaImpressoes;
    g_object_set_data_full(G_OBJECT(vista), kFilaImpressoes, fila,
                           [](gpointer f) { delete static_cast<FilaImpressoes*>(f); });
  }
  return *fila;
}

// One running print: what its completion needs.
struct ImpressaoEmCurso {
  WebKitWebView* vista;  // a reference of its own, let go when the print ends
  std::shared_ptr<RespostaImpressao> resposta;
  // The view's background-printing value before this print, put back in impressao_terminada.
  gboolean fundos_anteriores;
};

void iniciar_proxima(WebKitWebView* vista);

void impressao_falhou(WebKitPrintOperation*, GError* erro, gpointer dados) {
  auto* em_curso = static_cast<ImpressaoEmCurso*>(dados);
  const std::string texto = erro != nullptr ? erro->message : "erro desconhecido";
  std::cerr << "imprimirParaPdf erro: " << texto << '\n';
  // The slot keeps only its first answer, so the empty answer that finished sends afterwards is
  // dropped.
  em_curso->resposta->responder(falha(texto));
}

// Comes after "failed" too; then the slot is already empty and this answer is dropped.
void impressao_terminada(WebKitPrintOperation* operacao, gpointer dados) {
  // Takes ownership of the data that iniciar allocated; it is deleted when this handler returns.
  std::unique_ptr<ImpressaoEmCurso> em_curso(static_cast<ImpressaoEmCurso*>(dados));
  em_curso->resposta->responder({});
  WebKitWebView* vista = em_curso->vista;
  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(vista),
                                        em_curso->fundos_anteriores);
  // Disconnects both handlers, so no later emission reaches the freed data.
  g_signal_handlers_disconnect_by_data(operacao, em_curso.get());
  // Must be cleared before iniciar_proxima, whose loop starts nothing while the view is busy.
  fila_de(vista).ocupada = false;
  iniciar_proxima(vista);
  // Releases the operation created in iniciar and the view reference taken there.
  g_object_unref(operacao);
  g_object_unref(vista);
}

// GTK's file printer is named in the user's language; the print settings must name it so.
const char* nome_impressora_ficheiro() {
  return g_dgettext("gtk30", "Print to File");
}

Resultado<void> iniciar(WebKitWebView* vista, PedidoImpressao& pedido) {
  // GTK's file printer opens this URI and writes into what it opens: the body's own file, not
  // whatever the temporary's name may lead to by then.
  GError* erro_uri = nullptr;
  // Returns null and sets erro_uri when the path cannot be turned into a file URI.
  char* uri = g_filename_to_uri(pedido.escrita.c_str(), nullptr, &erro_uri);
  if (uri == nullptr) {
    std::string texto = erro_uri ? erro_uri->message : "caminho inválido";
    g_clear_error(&erro_uri);
    return falha(std::move(texto));
  }
  Objeto<GtkPrintSettings> definicoes(gtk_print_settings_new());
  gtk_print_settings_set_printer(definicoes.get(), nome_impressora_ficheiro());
  gtk_print_settings_set(definicoes.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(definicoes.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  gtk_print_settings_set_orientation(definicoes.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  // 100 percent, so the page is not scaled.
  gtk_print_settings_set_scale(definicoes.get(), 100.0);

  std::unique_ptr<GtkPaperSize, LibertarPapel> papel(
      gtk_paper_size_new_custom("zavel", "zavel", pedido.larguraMm, pedido.alturaMm, GTK_UNIT_MM));
  Objeto<GtkPageSetup> pagina(gtk_page_setup_new());
  gtk_page_setup_set_orientation(pagina.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_paper_size(pagina.get(), papel.get());
  gtk_page_setup_set_top_margin(pagina.get(), pedido.margensMm, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(pagina.get(), pedido.margensMm, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(pagina.get(), pedido.margensMm, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(pagina.get(), pedido.margensMm, GTK_UNIT_MM);

  WebKitPrintOperation* operacao = webkit_print_operation_new(vista);
  // Nothing is allocated or flagged yet, so the caller can answer this failure and move on to the
  // next request.
  if (operacao == nullptr) return falha("o WebView não criou a operação de impressão");
  webkit_print_operation_set_print_settings(operacao, definicoes.get());
  webkit_print_operation_set_page_setup(operacao, pagina.get());

  WebKitSettings* ajustes = webkit_web_view_get_settings(vista);
  // Takes its own view reference for the length of the print. It also moves the slot out of
  // pedido, which is why iniciar_proxima copies it beforehand.
  auto* em_curso =
      new ImpressaoEmCurso{WEBKIT_WEB_VIEW(g_object_ref(vista)), std::move(pedido.resposta),
                           webkit_settings_get_print_backgrounds(ajustes)};
  webkit_settings_set_print_backgrounds(ajustes, pedido.imprimirFundos);
  g_signal_connect(operacao, "failed", G_CALLBACK(impressao_falhou), em_curso);
  g_signal_connect(operacao, "finished", G_CALLBACK(impressao_terminada), em_curso);
  // Set before printing starts, so no other request of this view starts until finished clears it.
  fila_de(vista).ocupada = true;
  webkit_print_operation_print(operacao);
  return {};
}

void iniciar_proxima(WebKitWebView* vista) {
  auto& fila = fila_de(vista);
  // A request that fails to start is answered at once, and the loop tries the next one; it stops
  // when a print is running or the queue is empty.
  while (!fila.ocupada && !fila.pendentes.empty()) {
    PedidoImpressao pedido = std::move(fila.pendentes.front());
    fila.pendentes.pop_front();
    // Copied because iniciar moves pedido.resposta out.
    auto resposta = pedido.resposta;
    if (auto iniciada = iniciar(vista, pedido); !iniciada) resposta->responder(iniciada);
  }
}

}  // namespace

void imprimir_webview_para_pdf(WebKitWebView* vista, PedidoImpressao pedido) {
  if (vista == nullptr) {
    pedido.resposta->responder(falha("a janela não tem WebView"));
    return;
  }
  // Queued even when a print is running; it then starts from impressao_terminada.
  fila_de(vista).pendentes.push_back(std::move(pedido));
  iniciar_proxima(vista);
}

}  // namespace zavel::shell
