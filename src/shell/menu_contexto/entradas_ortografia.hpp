#pragma once

// The entries added at the top of an editable field's context menu: the spell checker's
// suggestions for the word, "Adicionar ao dicionário", a separator and the typing settings.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zavel::shell {

inline constexpr std::size_t MAXIMO_SUGESTOES = 5;
inline constexpr std::size_t MAXIMO_SUGESTOES_LIDAS = 10;
inline constexpr std::size_t TAMANHO_MAXIMO_PALAVRA = 128;  // bytes of UTF-8

inline constexpr std::string_view kRotuloAdicionarDicionario = "Adicionar ao dicionário";
inline constexpr std::string_view kRotuloDefinicoesEscrita = "Definições de escrita do sistema";

struct SugestoesOrtografia {
  std::vector<std::string> mantidas;
  bool palavra_sugerida = false;  // the checker offered the word itself: it knows it
};

enum class TipoEntrada { sugestao, adicionar_dicionario, separador, definicoes_escrita };

struct EntradaOrtografia {
  TipoEntrada tipo;
  std::string texto;  // the suggestion, or the word to add; empty otherwise
};

// 1 to 128 bytes of letters, apostrophes (' and ’) and hyphens: only such a word is checked.
bool palavra_com_sugestoes(std::string_view palavra);

// Of the strings read (at most 10 are looked at): the word itself (any ASCII case) only sets
// the flag, repeats (any ASCII case) go, and at most 5 are kept, in order.
SugestoesOrtografia escolher_sugestoes(std::string_view palavra,
                                       std::span<const std::string> lidas);

// The entries in menu order, for `restantes` entries left after pruning.
std::vector<EntradaOrtografia> entradas_ortografia(std::string_view palavra,
                                                   const SugestoesOrtografia* sugestoes,
                                                   std::size_t restantes);

// The entries for the word, asking the system's Portuguese spell checker when the word
// qualifies; its failures are written to standard error and leave only the settings entry.
std::vector<EntradaOrtografia> planear_entradas_ortografia(std::string_view palavra,
                                                           std::size_t restantes);

}  // namespace zavel::shell
