// A small program on the window framework alone, for its end-to-end cases and benchmark:
// one window "main" on the address given as its first argument, for the origin
// http://localhost:8080 only, with the commands "eco" (answers its arguments),
// "emitir_de_fio" (a worker thread emits "teste-evento" with `valor`), "blocos" (which
// arguments came as blocks of bytes, which as long texts) and "dar_bytes" (answers `tamanho`
// bytes, byte i being (i * 7 + i / 2048) % 256). A second argument names the folder of the web
// extensions; "base64" is then the argument whose text may come decoded.

#include <cstdio>
#include <memory>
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
  c.permissoes.comandos = {"eco", "emitir_de_fio", "blocos", "dar_bytes"};
  if (argc > 2) {
    c.pasta_extensoes_web = argv[2];
    c.argumentos_base64 = {"base64"};
  }
  auto app = std::make_shared<std::optional<Aplicacao>>();
  c.tratador_comandos = [app](PedidoComando& pedido) {
    if (pedido.comando == "eco") {
      pedido.responder(JsonResposta(pedido.argumentos));
      return true;
    }
    if (pedido.comando == "blocos") {
      JsonResposta r = {{"bytes", JsonResposta::array()}, {"textos", JsonResposta::array()}};
      for (const auto& [chave, bytes] : pedido.bytes) r["bytes"].push_back(chave);
      for (const auto& [chave, valor] : pedido.argumentos.items()) {
        if (valor.is_string() && valor.get_ref<const std::string&>().size() >= 65536) {
          r["textos"].push_back(chave);
        }
      }
      pedido.responder(std::move(r));
      return true;
    }
    if (pedido.comando == "dar_bytes") {
      const auto tamanho = pedido.argumentos.value("tamanho", std::size_t{0});
      auto memoria = platform::MemoriaPartilhada::criar(tamanho);
      if (!memoria) {
        pedido.responder(memoria.erro_como_valor());
        return true;
      }
      for (std::size_t i = 0; i < tamanho; ++i) {
        memoria->dados()[i] = static_cast<char>((i * 7 + i / 2048) & 255);
      }
      if (auto selada = memoria->selar(); !selada) {
        pedido.responder(selada.erro_como_valor());
        return true;
      }
      pedido.responder(Resultado<Resposta>(RespostaBytes{
          std::make_shared<const platform::MemoriaPartilhada>(std::move(memoria).valor())}));
      return true;
    }
    if (pedido.comando == "emitir_de_fio") {
      const Aplicacao a = **app;
      auto posto = a.executar_tarefa([a, pedido]() {
        const auto payload = pedido.argumentos.value("valor", Json()).dump();
        pedido.responder(a.emitir("teste-evento", payload)
                             ? Resultado<JsonResposta>(JsonResposta(nullptr))
                             : Resultado<JsonResposta>(falha("emitir")));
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
