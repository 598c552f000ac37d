/*
 * Carries out the context-menu spelling actions: it builds the page script that inserts a chosen
 * suggestion, adds a word to the system's Portuguese dictionary, and opens the system's typing
 * settings. Each platform failure is reported on standard error, and the action then simply
 * returns.
 */
#include "shell/menu_contexto/acoes_menu_contexto.hpp"

#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/corretor_ortografico.hpp"
#include "platform/definicoes_escrita.hpp"

namespace zavel::shell {

std::string script_substituir_por_sugestao(std::string_view sugestao) {
  // The replace handler turns invalid UTF-8 into replacement characters instead of throwing, and
  // ensure_ascii false keeps accented letters unescaped.
  const auto texto = nlohmann::json(std::string(sugestao))
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return "document.execCommand('insertText', false, " + texto + ");";
}

void adicionar_ao_dicionario(std::string_view palavra) {
  auto corretor = platform::criar_corretor_ortografico();
  if (!corretor) {
    std::cerr << "Não foi possível iniciar o corretor ortográfico do sistema: " << corretor.erro()
              << '\n';
    return;
  }
  // The checker was created but holds nothing, which here means no Portuguese dictionary is
  // installed.
  if (!*corretor) {
    std::cerr << "Não existe um dicionário português instalado no sistema.\n";
    return;
  }
  if (auto adicionada = platform::adicionar_palavra(***corretor, palavra); !adicionada) {
    std::cerr << "Não foi possível adicionar a palavra ao dicionário: " << adicionada.erro()
              << '\n';
  }
}

void abrir_definicoes_escrita() {
  if (auto aberto = platform::abrir_definicoes_escrita_sistema(); !aberto) {
    std::cerr << "Não foi possível abrir as definições de escrita do sistema (" << aberto.erro()
              << ").\n";
  }
}

}  // namespace zavel::shell
