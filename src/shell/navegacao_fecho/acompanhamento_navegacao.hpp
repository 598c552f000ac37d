#pragma once

// What the main window's load events say about the navigation under way, from the main
// frame's own facts only. WebKit asks the navigation question of every frame without saying
// which, so no navigation decision tells what the main frame is loading; its load events do.
// Where the main frame's request is seen:
// - at the start, when the program asked for the load (for a load the page started, WebKit
//   still shows the page being left, or an address the page gave itself with the history API);
// - at the request of the main frame's document (and at its redirects);
// - at the commit, for a document that came without a request (about:blank, the page cache).

#include <functional>
#include <string>
#include <string_view>

namespace zavel::shell {

enum class ClasseEndereco {
  no_dominio,  // http or https on the authorised domain
  externo,     // another web address, without credentials: the default browser's
  outro,
};

using ClassificarEndereco = std::function<ClasseEndereco(std::string_view endereco)>;

struct AcompanhamentoNavegacao {
  std::string endereco_pedido;  // the main frame's request under way, once known
  bool pedido_conhecido = false;
  bool registada = false;  // the effects of an allowed navigation were done for this load
  bool falhou = false;
  // A main-frame about: document, which WebKit commits whatever it is told: undone at its end.
  bool recusado = false;
};

enum class Conclusao { nenhuma, sucesso, falha };

// What the shell does about one load event of the main frame.
struct EfeitosCarregamento {
  bool registar_navegacao = false;  // an allowed navigation of the main frame
  // The page shown now belongs to the latest allowed navigation: a new document, or the old
  // one kept when its navigation stopped before a document.
  bool pagina_atual = false;
  std::string linha_bloqueada;     // not empty: written to standard error
  bool voltar = false;             // undo the refused document
  std::string abrir_no_navegador;  // not empty: a foreign address for the default browser
  Conclusao conclusao = Conclusao::nenhuma;
  std::string endereco_concluido;
};

// `endereco_vista`: the view's address at that moment. `do_programa`: the program asked for
// this load (the view then shows its address).
EfeitosCarregamento ao_iniciar_carregamento(AcompanhamentoNavegacao& a,
                                            std::string_view endereco_vista, bool do_programa,
                                            const ClassificarEndereco& classificar);
// The main frame's request for its document, or its redirect.
EfeitosCarregamento ao_pedir_documento(AcompanhamentoNavegacao& a, std::string_view endereco,
                                       const ClassificarEndereco& classificar);
EfeitosCarregamento ao_confirmar_documento(AcompanhamentoNavegacao& a,
                                           std::string_view endereco_vista,
                                           const ClassificarEndereco& classificar);
// `parado`: our own policy or a newer navigation stopped the load (no connection failure).
EfeitosCarregamento ao_falhar_carregamento(AcompanhamentoNavegacao& a, std::string_view endereco,
                                           bool parado, const ClassificarEndereco& classificar);
EfeitosCarregamento ao_terminar_carregamento(AcompanhamentoNavegacao& a,
                                             std::string_view endereco_vista);

}  // namespace zavel::shell
