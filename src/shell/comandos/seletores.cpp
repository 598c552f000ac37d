/*
 * Turns the extension the page asks for into a glob pattern that ignores letter case, for the
 * native file picker. Both picker commands are then forwarded to the dialogs in SeletoresNativos.
 */
#include "shell/comandos/seletores.hpp"

namespace zavel::shell {

std::string_view extensao_sem_pontos(std::string_view extensao) {
  const auto inicio = extensao.find_first_not_of('.');
  return inicio == std::string_view::npos ? std::string_view{} : extensao.substr(inicio);
}

std::string padrao_da_extensao(std::string_view extensao) {
  std::string padrao = "*.";
  for (const char c : extensao) {
    const bool minuscula = c >= 'a' && c <= 'z';
    const bool maiuscula = c >= 'A' && c <= 'Z';
    if (minuscula || maiuscula) {
      // For 'p', outra is 'P' and "[pP]" is added. For 'F', outra is 'f' and "[fF]" is added. The
      // lower-case letter always comes first.
      const char outra = static_cast<char>(minuscula ? c - 'a' + 'A' : c - 'A' + 'a');
      padrao += {'[', minuscula ? c : outra, minuscula ? outra : c, ']'};
    } else if (c == '*' || c == '?' || c == '[' || c == '\\') {
      // A glob character gets its own bracket, so "a*" gives "*.[aA][*]", which matches only a
      // literal asterisk.
      padrao += {'[', c, ']'};
    } else {
      padrao += c;
    }
  }
  return padrao;
}

Resultado<std::optional<std::string>> escolher_ficheiro(const std::string& extensao,
                                                        const SeletoresNativos& seletores) {
  const auto resto = extensao_sem_pontos(extensao);
  // For example, "..." leaves an empty rest, so the answer is no choice.
  if (resto.empty()) return std::optional<std::string>{};
  return seletores.ficheiro(FiltroFicheiros{NOME_FILTRO_FICHEIROS, padrao_da_extensao(resto)});
}

Resultado<std::optional<std::string>> escolher_pasta(const SeletoresNativos& seletores) {
  return seletores.pasta();
}

}  // namespace zavel::shell
