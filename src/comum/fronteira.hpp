#pragma once

// The one place where an exception becomes a failure value. qpdf reports damage by throwing, the
// standard library throws on allocation and range faults, and other code may throw anything; an
// entry point runs its work here once, so no exception leaves it and the code below need not
// catch. The failure's text is `prefixo` followed by the exception's own text; a thrown value
// that carries no text gives `prefixo` without its closing ": ", or "Falha inesperada" when there
// is no prefix.

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "comum/resultado.hpp"

namespace zavel {

inline Erro falha_sem_texto(std::string_view prefixo) {
  constexpr std::string_view kSeparador = ": ";
  if (prefixo.ends_with(kSeparador)) prefixo.remove_suffix(kSeparador.size());
  if (prefixo.empty()) return falha("Falha inesperada");
  return falha(std::string(prefixo));
}

// `corpo` returns a `Resultado`; what it throws comes back as that `Resultado`'s failure.
template <class F>
std::invoke_result_t<F&> na_fronteira(std::string_view prefixo, F&& corpo) {
  try {
    return corpo();
  } catch (const std::exception& e) {
    return falha(std::string(prefixo) + e.what());
  } catch (...) {
    return falha_sem_texto(prefixo);
  }
}

// The exception's own text, unprefixed.
template <class F>
std::invoke_result_t<F&> na_fronteira(F&& corpo) {
  return na_fronteira(std::string_view(), std::forward<F>(corpo));
}

}  // namespace zavel
