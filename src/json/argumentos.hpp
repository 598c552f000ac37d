#pragma once

// Reading a command's arguments by key from its argument object, with the command channel's
// own error texts around the reader's.

#include <optional>
#include <string>
#include <string_view>

#include "json/leitura.hpp"

namespace zavel::json {

// "invalid args `{chave}` for command `{comando}`: command {comando} missing required key {chave}"
std::string texto_chave_em_falta(std::string_view comando, std::string_view chave);

// "invalid args `{chave}` for command `{comando}`: {texto do leitor}"
std::string texto_argumento_invalido(std::string_view comando, std::string_view chave,
                                     std::string_view texto_leitor);

// "command {comando} not found"
std::string texto_comando_desconhecido(std::string_view comando);

// The value under `chave`, or none when the key (or the argument object) is absent.
const Json* procurar_argumento(const Json& argumentos, std::string_view chave);

// A required argument, read by `ler_valor` (const Json& -> Resultado<T>).
template <class F>
auto ler_argumento_com(const Json& argumentos, std::string_view comando, std::string_view chave,
                       F&& ler_valor) -> decltype(ler_valor(argumentos)) {
  const Json* valor = procurar_argumento(argumentos, chave);
  if (valor == nullptr) return falha(texto_chave_em_falta(comando, chave));
  auto lido = ler_valor(*valor);
  if (!lido) return falha(texto_argumento_invalido(comando, chave, lido.erro()));
  return lido;
}

template <class T, class Forma = Valor<T>>
Resultado<T> ler_argumento(const Json& argumentos, std::string_view comando,
                           std::string_view chave) {
  return ler_argumento_com(argumentos, comando, chave,
                           [](const Json& valor) { return ler<T, Forma>(valor); });
}

// An optional argument: a missing key or null is none.
template <class T>
Resultado<std::optional<T>> ler_argumento_opcional(const Json& argumentos, std::string_view comando,
                                                   std::string_view chave) {
  if (procurar_argumento(argumentos, chave) == nullptr) return std::optional<T>{};
  return ler_argumento<std::optional<T>>(argumentos, comando, chave);
}

}  // namespace zavel::json
