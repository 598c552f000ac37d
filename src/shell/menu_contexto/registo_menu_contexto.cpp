/*
 * Connects the context-menu filter and spelling setup to the window framework.
 * configurar_ortografia copies the spelling languages and the extension folder into the
 * application configuration. registar_filtro_menu_contexto installs a hook on window "main" whose
 * script runner evaluates suggestion scripts there.
 */
#include "shell/menu_contexto/registo_menu_contexto.hpp"

#include <iostream>

#include "platform/webview/nativo.hpp"
#include "shell/menu_contexto/extensao_web/pasta_extensao.hpp"
#include "shell/menu_contexto/menu_contexto_webkit.hpp"

namespace zavel::shell {

void configurar_ortografia(webview::ConfiguracaoAplicacao& configuracao) {
  configuracao.idiomas_ortografia.assign(std::begin(kIdiomasOrtografia),
                                         std::end(kIdiomasOrtografia));
  // When the extension is not found this sets an empty string.
  configuracao.pasta_extensoes_web = pasta_extensao_web().string();
}

void registar_filtro_menu_contexto(const webview::Aplicacao& app) {
  webview::GanchosJanela ganchos;
  ganchos.ao_menu_contexto = [](const webview::Janela& janela,
                                const webview::MenuContextoNativo& nativo) {
    // The window is captured by value so the runner stays usable inside each suggestion's action
    // after this hook returns.
    return filtrar_menu_contexto(nativo.menu, nativo.alvo, [janela](const std::string& script) {
      if (auto avaliado = janela.avaliar_script(script); !avaliado) {
        std::cerr << "Não foi possível substituir a palavra pela sugestão: " << avaliado.erro()
                  << '\n';
      }
    });
  };
  if (auto instalado = app.instalar_ganchos("main", std::move(ganchos)); !instalado) {
    std::cerr << "Não foi possível registar a filtragem do menu de contexto: " << instalado.erro()
              << '\n';
  }
}

}  // namespace zavel::shell
