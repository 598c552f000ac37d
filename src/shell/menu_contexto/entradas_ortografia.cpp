/*
 * Decides which spelling entries go at the top of an editable field's context menu.
 * planear_entradas_ortografia checks that the word qualifies and asks the system checker for
 * suggestions through pedir_sugestoes. escolher_sugestoes filters those suggestions, and
 * entradas_ortografia turns the result into ordered entries. When the word does not qualify or the
 * checker fails, the plan holds only the settings entry.
 */
#include "shell/menu_contexto/entradas_ortografia.hpp"

#include <glib.h>

#include <algorithm>
#include <iostream>
#include <optional>

#include "comum/utf8.hpp"
#include "platform/corretor_ortografico.hpp"

namespace zavel::shell {
namespace {

bool iguais_ascii(std::string_view a, std::string_view b) {
  // Sizes are compared first, so the case-insensitive compare never reads past either view; only
  // ASCII letters are folded, so "É" and "é" still differ.
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool caracter_de_palavra(char32_t c) {
  return g_unichar_isalpha(c) || c == U'\'' || c == U'\u2019' || c == U'-';
}

void escrever_erro(std::string_view frase, std::string_view causa) {
  std::cerr << frase << ": " << causa << '\n';
}

constexpr std::string_view kErroIniciarCorretor =
    "Não foi possível iniciar o corretor ortográfico do sistema";

std::optional<SugestoesOrtografia> pedir_sugestoes(std::string_view palavra) {
  auto corretor = platform::criar_corretor_ortografico();
  if (!corretor) {
    escrever_erro(kErroIniciarCorretor, corretor.erro());
    return std::nullopt;
  }
  if (!*corretor) return std::nullopt;  // no Portuguese dictionary: silent here
  // At most MAXIMO_SUGESTOES_LIDAS (10) are requested, the same cap escolher_sugestoes applies.
  auto lidas = platform::sugerir(***corretor, palavra, MAXIMO_SUGESTOES_LIDAS);
  if (!lidas) {
    escrever_erro("Não foi possível obter sugestões do corretor ortográfico do sistema",
                  lidas.erro());
    return std::nullopt;
  }
  return escolher_sugestoes(palavra, *lidas);
}

}  // namespace

bool palavra_com_sugestoes(std::string_view palavra) {
  if (palavra.empty() || palavra.size() > TAMANHO_MAXIMO_PALAVRA) return false;
  std::size_t posicao = 0;
  while (posicao < palavra.size()) {
    // The loop relies on proximo_ponto_codigo moving posicao forward; an invalid sequence ends the
    // check with false.
    const auto ponto = proximo_ponto_codigo(palavra, posicao);
    if (!ponto || !caracter_de_palavra(*ponto)) return false;
  }
  return true;
}

SugestoesOrtografia escolher_sugestoes(std::string_view palavra,
                                       std::span<const std::string> lidas) {
  SugestoesOrtografia escolha;
  // Example: palavra "casa" with lidas "Casa", "casa", "cas", "caso". Both "Casa" and "casa" only
  // set palavra_sugerida, and "cas" and "caso" are kept.
  for (const auto& texto : lidas.first(std::min(lidas.size(), MAXIMO_SUGESTOES_LIDAS))) {
    if (iguais_ascii(texto, palavra)) {
      escolha.palavra_sugerida = true;
      continue;
    }
    const bool repetida = std::any_of(escolha.mantidas.begin(), escolha.mantidas.end(),
                                      [&](const auto& m) { return iguais_ascii(m, texto); });
    if (repetida) continue;
    escolha.mantidas.push_back(texto);
    if (escolha.mantidas.size() == MAXIMO_SUGESTOES) break;
  }
  return escolha;
}

std::vector<EntradaOrtografia> entradas_ortografia(std::string_view palavra,
                                                   const SugestoesOrtografia* sugestoes,
                                                   std::size_t restantes) {
  std::vector<EntradaOrtografia> entradas;
  if (sugestoes != nullptr) {
    for (const auto& s : sugestoes->mantidas) {
      entradas.push_back({TipoEntrada::sugestao, s});
    }
    if (!sugestoes->palavra_sugerida) {
      entradas.push_back({TipoEntrada::adicionar_dicionario, std::string(palavra)});
    }
    // The separator only goes between our entries and a pruned menu that still has entries; with
    // no suggestion and a known word, nothing precedes the settings entry.
    if (!entradas.empty() && restantes > 0) entradas.push_back({TipoEntrada::separador, {}});
  }
  // The settings entry is always last, even when no suggestions were asked for.
  entradas.push_back({TipoEntrada::definicoes_escrita, {}});
  return entradas;
}

std::vector<EntradaOrtografia> planear_entradas_ortografia(std::string_view palavra,
                                                           std::size_t restantes) {
  std::optional<SugestoesOrtografia> sugestoes;
  if (palavra_com_sugestoes(palavra)) sugestoes = pedir_sugestoes(palavra);
  return entradas_ortografia(palavra, sugestoes ? &*sugestoes : nullptr, restantes);
}

}  // namespace zavel::shell
