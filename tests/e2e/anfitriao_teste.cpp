// A small program on the window framework alone, for its end-to-end cases and benchmark:
// one window "main" on the address given as its argument, the commands "eco" (answers its
// arguments) and "emitir_de_fio" (a worker thread emits "teste-evento" with `valor`), for the
// origin http://localhost:8080 only.

#include <cstdio>
#include <string>

#include "platform/webview/aplicacao.hpp"

using namespace zavel;
using namespace zavel::webview;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: anfitriao_teste ENDEREÇO\n");
    return 2;
  }
  if (auto gtk = iniciar_gtk(); !gtk) {
    std::fprintf(stderr, "%s\n", gtk.erro().c_str());
    return 1;
  }
  const std::string endereco = argv[1];
  ConfiguracaoAplicacao c;
  c.produto = "anfitriao";
  c.versao = "0";
  c.identificador = "pt.zavel.anfitriao-teste";
  c.permissoes.pagina_permitida = [](std::string_view janela, std::string_view origem) {
    return janela == "main" && origem == "http://localhost:8080";
  };
  c.permissoes.comandos = {"eco", "emitir_de_fio"};
  auto app = std::make_shared<std::optional<Aplicacao>>();
  c.tratador_comandos = [app](PedidoComando& pedido) {
    if (pedido.comando == "eco") {
      pedido.responder(pedido.argumentos);
      return true;
    }
    if (pedido.comando == "emitir_de_fio") {
      const Aplicacao a = **app;
      auto posto = a.executar_tarefa([a, pedido]() {
        const auto payload = pedido.argumentos.value("valor", Json()).dump();
        pedido.responder(a.emitir("teste-evento", payload) ? Resultado<Json>(Json(nullptr))
                                                           : Resultado<Json>(falha("emitir")));
      });
      if (!posto) pedido.responder(posto.erro_como_valor());
      return true;
    }
    return false;
  };
  return correr_aplicacao(std::move(c), [app, endereco](const Aplicacao& a) -> Resultado<void> {
    app->emplace(a);
    OpcoesJanela o;
    o.rotulo = "main";
    o.endereco = endereco;
    o.titulo = "anfitrião";
    o.ao_carregar = [](const Janela& j, const EventoCarregamento& e) {
      if (e.fase == FaseCarregamento::terminado) (void)j.mostrar();
    };
    auto j = a.construir_janela(std::move(o));
    if (!j) return j.erro_como_valor();
    return {};
  });
}
