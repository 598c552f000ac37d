// Which pages may call the program's commands.

#include "shell/arranque/configuracao.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/webview/comandos.hpp"

namespace zavel::shell {
namespace {

// One row of the permission table: a window label, a page origin, and whether pagina_permitida
// must accept that pair.
struct Pagina {
  const char* janela;
  const char* origem;
  bool permitida;
};

class PermissaoPaginas : public ::testing::TestWithParam<Pagina> {};

// Each row is checked on its own; the label and origin streamed after the check name the failing
// row in the output.
TEST_P(PermissaoPaginas, SoAJanelaPrincipalNasOrigensDaTabela) {
  const auto& c = GetParam();
  EXPECT_EQ(pagina_permitida(c.janela, c.origem), c.permitida) << c.janela << " " << c.origem;
}

INSTANTIATE_TEST_SUITE_P(Tabela, PermissaoPaginas,
                         ::testing::Values(Pagina{"main", "zavel://localhost", true},
                                           Pagina{"main", "http://localhost:8080", true},
                                           Pagina{"main", "http://localhost:8081", false},
                                           Pagina{"main", "http://localhost", false},
                                           Pagina{"main", "https://localhost:8080", false},
                                           Pagina{"main", "http://127.0.0.1:8080", false},
                                           Pagina{"main", "https://espaco.velto.pt", true},
                                           Pagina{"main", "http://espaco.velto.pt", false},
                                           Pagina{"main", "https://espaco.velto.pt:8443", false},
                                           Pagina{"main", "https://outro.pt", false},
                                           Pagina{"main", "https://velto-previews.net", false},
                                           Pagina{"main", "https://pr-12.velto-previews.net", true},
                                           Pagina{"main", "https://a.b.velto-previews.net", true},
                                           Pagina{"main", "https://xvelto-previews.net", false},
                                           Pagina{"main", "http://pr-12.velto-previews.net", false},
                                           Pagina{"loading", "zavel://localhost", false},
                                           Pagina{"loading", "https://espaco.velto.pt", false},
                                           Pagina{"Main", "https://espaco.velto.pt", false}));

// Besides the count of 22 commands, checks that an ordinary command and the event-listening
// command pass while the confirm dialog and open-address commands are refused, that names match
// case-sensitively, and that a non-main window is refused even from an origin the table accepts.
TEST(PermissoesPrograma, OsVinteEDoisComandosEOsEventosSaoConcedidosOsDialogosNao) {
  const auto p = permissoes_programa();
  EXPECT_EQ(p.comandos.size(), 22u);
  const char* origem = "https://espaco.velto.pt";
  EXPECT_TRUE(webview::comando_autorizado(p, "main", origem, "definir_versao_velto"));
  EXPECT_TRUE(webview::comando_autorizado(p, "main", origem, webview::COMANDO_ESCUTAR));
  EXPECT_FALSE(webview::comando_autorizado(p, "main", origem, webview::COMANDO_CONFIRMAR));
  EXPECT_FALSE(webview::comando_autorizado(p, "main", origem, webview::COMANDO_ABRIR_ENDERECO));
  EXPECT_FALSE(webview::comando_autorizado(p, "main", origem, "Definir_versao_velto"));
  EXPECT_FALSE(
      webview::comando_autorizado(p, "loading", "zavel://localhost", "definir_versao_velto"));
}

// The commands' file contents may come already decoded: the one argument that carries them.
TEST(ConfiguracaoEmbutida, OConteudoEmBase64PodeChegarEmBytes) {
  // Only the argument named "base64" is listed; the std::less<> comparator lets the set be
  // searched with string views as well as std::string.
  EXPECT_EQ(configuracao_embutida().argumentos_base64,
            (std::set<std::string, std::less<>>{"base64"}));
}

}  // namespace
}  // namespace zavel::shell
