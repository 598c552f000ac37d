#pragma once

// Reads typed records out of an already parsed JSON value, with the standard reader's rules:
// a record is an object by exact key (unknown keys ignored) or an array by position; an
// object's keys are visited in ascending byte order (the parsed object's own order) and each
// value is read when its key is reached; the first problem ends the reading; required fields
// found missing are reported afterwards, in declaration order.
//
// A record is declared once by specialising `Registo`:
//
//   template <> struct Registo<Etiqueta> {
//     static constexpr std::string_view nome = "struct Etiqueta";
//     static constexpr auto campos = std::tuple{
//         obrigatorio("texto", &Etiqueta::texto), opcional("nivel", &Etiqueta::nivel),
//         por_omissao("cor", &Etiqueta::cor, "#000000")};
//   };
//
// and read with `ler<Etiqueta>(valor)`. A choice tagged by a key (`Etiquetado`) and an
// untagged choice (`ler_sem_etiqueta`) are declared the same way.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "comum/resultado.hpp"
#include "json/textos.hpp"

namespace zavel::json {

using Leitura = Resultado<void>;

// Where a value is read from: the argument's JSON value itself, or the content that a tagged
// or untagged choice holds back while it picks its form, whose arrays word a surplus of
// elements differently ("2 elements in sequence" instead of "fewer elements in array").
enum class Origem { valor, conteudo };

// The expectation of an array with more elements than the `lidos` that were read.
std::string esperado_sem_excesso(Origem origem, std::size_t lidos);

// "struct Marcador with 4 elements": the expectation of a record's array that ends too early.
std::string esperado_com_elementos(std::string_view registo, std::size_t campos);

// How a value of type T is read: `static Leitura ler(const Json&, T&, Origem)`.
template <class T>
struct Valor;

// A record's name ("struct Marcador") and its fields in declaration order (array order too).
template <class T>
struct Registo {};

// A choice among records picked by a text under one key (array form: the text comes first):
// `nome` ("internally tagged enum Pagina"), `etiqueta` ("tipo"), `variante` (pointer to the
// std::variant member) and `nomes` (the tag of each alternative, in the variant's order).
template <class T>
struct Etiquetado {};

template <class T>
concept ComRegisto = requires {
  Registo<T>::nome;
  Registo<T>::campos;
};

template <class T>
concept ComEtiqueta = requires {
  Etiquetado<T>::etiqueta;
  Etiquetado<T>::variante;
};

// ---- fields ----------------------------------------------------------------------------

enum class Presenca {
  obrigatorio,  // absent: "missing field", or a too short array
  opcional,     // std::optional; absent key or null: none; a too short array is refused
  por_omissao,  // absent key or end of array: the default
};

struct SemPadrao {};

template <class Classe, class Membro, class Forma, class Padrao>
struct Campo {
  std::string_view nome;
  Membro Classe::*membro;
  Presenca presenca;
  Padrao padrao;
};

template <class Forma, class Membro>
using FormaOuValor = std::conditional_t<std::is_void_v<Forma>, Valor<Membro>, Forma>;

// `Forma` replaces the member type's own reader (e.g. an untagged choice into a list).
template <class Forma = void, class Classe, class Membro>
constexpr auto obrigatorio(std::string_view nome, Membro Classe::*membro) {
  return Campo<Classe, Membro, FormaOuValor<Forma, Membro>, SemPadrao>{
      nome, membro, Presenca::obrigatorio, {}};
}

template <class Forma = void, class Classe, class Membro>
constexpr auto opcional(std::string_view nome, Membro Classe::*membro) {
  return Campo<Classe, Membro, FormaOuValor<Forma, Membro>, SemPadrao>{
      nome, membro, Presenca::opcional, {}};
}

// Absent: the member keeps the value the empty record was built with.
template <class Forma = void, class Classe, class Membro>
constexpr auto por_omissao(std::string_view nome, Membro Classe::*membro) {
  return Campo<Classe, Membro, FormaOuValor<Forma, Membro>, SemPadrao>{
      nome, membro, Presenca::por_omissao, {}};
}

template <class Forma = void, class Classe, class Membro, class Padrao>
constexpr auto por_omissao(std::string_view nome, Membro Classe::*membro, Padrao padrao) {
  return Campo<Classe, Membro, FormaOuValor<Forma, Membro>, Padrao>{nome, membro,
                                                                    Presenca::por_omissao, padrao};
}

// ---- records ---------------------------------------------------------------------------

namespace detalhe {

template <class T>
constexpr std::size_t numero_campos =
    std::tuple_size_v<std::remove_cvref_t<decltype(Registo<T>::campos)>>;

// Calls f(campo, indice) for each field in order until one returns true.
template <class T, class F>
constexpr void percorrer_campos(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)(f(std::get<I>(Registo<T>::campos), I) || ...);
  }
  (std::make_index_sequence<numero_campos<T>>{});
}

template <class T>
void aplicar_padroes(T& destino) {
  percorrer_campos<T>([&](const auto& campo, std::size_t) {
    using C = std::remove_cvref_t<decltype(campo)>;
    if constexpr (!std::is_same_v<decltype(C::padrao), SemPadrao>) {
      destino.*campo.membro = campo.padrao;
    }
    return false;
  });
}

template <class Classe, class Membro, class Forma, class Padrao>
Leitura ler_campo(const Campo<Classe, Membro, Forma, Padrao>& campo, const Json& valor,
                  Classe& destino, Origem origem) {
  return Forma::ler(valor, destino.*campo.membro, origem);
}

template <class T>
Leitura ler_objeto(const Json::object_t& objeto, T& destino, Origem origem) {
  static_assert(numero_campos<T> <= 64);
  aplicar_padroes(destino);
  std::uint64_t vistos = 0;
  Leitura leitura;
  // A pair, not a structured binding: clang 14 (the fuzzing build) cannot capture bindings.
  for (const auto& par : objeto) {
    const auto& chave = par.first;
    const auto& valor = par.second;
    percorrer_campos<T>([&](const auto& campo, std::size_t i) {
      if (campo.nome != chave) return false;
      vistos |= std::uint64_t{1} << i;
      leitura = ler_campo(campo, valor, destino, origem);
      return true;
    });
    if (!leitura) return leitura;
  }
  percorrer_campos<T>([&](const auto& campo, std::size_t i) {
    if (campo.presenca != Presenca::obrigatorio || (vistos >> i) & 1) return false;
    leitura = campo_em_falta(campo.nome);
    return true;
  });
  return leitura;
}

template <class T>
Leitura ler_sequencia(std::span<const Json> elementos, T& destino, Origem origem) {
  constexpr std::size_t total = numero_campos<T>;
  aplicar_padroes(destino);
  Leitura leitura;
  percorrer_campos<T>([&](const auto& campo, std::size_t i) {
    if (i < elementos.size()) {
      leitura = ler_campo(campo, elementos[i], destino, origem);
    } else if (campo.presenca != Presenca::por_omissao) {
      leitura =
          comprimento_invalido(elementos.size(), esperado_com_elementos(Registo<T>::nome, total));
    }
    return !leitura.ok();
  });
  if (leitura && elementos.size() > total) {
    return comprimento_invalido(elementos.size(), esperado_sem_excesso(origem, total));
  }
  return leitura;
}

inline std::span<const Json> elementos_de(const Json& valor) {
  return valor.get_ref<const Json::array_t&>();
}

}  // namespace detalhe

template <ComRegisto T>
struct Valor<T> {
  static Leitura ler(const Json& valor, T& destino, Origem origem) {
    if (valor.is_object()) {
      return detalhe::ler_objeto(valor.get_ref<const Json::object_t&>(), destino, origem);
    }
    if (valor.is_array())
      return detalhe::ler_sequencia(detalhe::elementos_de(valor), destino, origem);
    return tipo_invalido(valor, Registo<T>::nome);
  }
};

// ---- tagged choices --------------------------------------------------------------------

// The alternative that a tag value names, by its position in `nomes`.
Resultado<std::size_t> escolher_variante(const Json& etiqueta,
                                         std::span<const std::string_view> nomes);

template <ComEtiqueta T>
struct Valor<T> {
  using E = Etiquetado<T>;

  static Leitura ler(const Json& valor, T& destino, Origem) {
    if (valor.is_object()) {
      const auto& objeto = valor.get_ref<const Json::object_t&>();
      const auto etiqueta = objeto.find(E::etiqueta);
      if (etiqueta == objeto.end()) return campo_em_falta(E::etiqueta);
      // The alternative's reader skips the tag key as one it does not know.
      return ler_alternativa(etiqueta->second, destino, [&](auto& alternativa) {
        return detalhe::ler_objeto(objeto, alternativa, Origem::conteudo);
      });
    }
    if (valor.is_array()) {
      const auto elementos = detalhe::elementos_de(valor);
      if (elementos.empty()) return campo_em_falta(E::etiqueta);
      return ler_alternativa(elementos.front(), destino, [&](auto& alternativa) {
        return detalhe::ler_sequencia(elementos.subspan(1), alternativa, Origem::conteudo);
      });
    }
    return tipo_invalido(valor, E::nome);
  }

 private:
  template <class F>
  static Leitura ler_alternativa(const Json& etiqueta, T& destino, F&& ler_registo) {
    const auto indice = escolher_variante(etiqueta, E::nomes);
    if (!indice) return indice.erro_como_valor();
    auto& variante = destino.*E::variante;
    using Variante = std::remove_cvref_t<decltype(variante)>;
    Leitura leitura;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((*indice == I ? (leitura = ler_registo(variante.template emplace<I>()), true)
                           : false) ||
             ...);
    }
    (std::make_index_sequence<std::variant_size_v<Variante>>{});
    return leitura;
  }
};

// ---- untagged choices ------------------------------------------------------------------

// Tries each form in order; the first that reads the whole value gives the result.
template <class... Formas, class Destino>
Leitura ler_sem_etiqueta(std::string_view nome, const Json& valor, Destino& destino) {
  const bool lido = ([&] {
    Destino tentativa{};
    if (!Formas::ler(valor, tentativa, Origem::conteudo)) return false;
    destino = std::move(tentativa);
    return true;
  }() || ...);
  if (!lido) return nenhuma_variante(nome);
  return {};
}

// ---- plain values ----------------------------------------------------------------------

template <>
struct Valor<std::string> {
  static Leitura ler(const Json& valor, std::string& destino, Origem);
};

template <>
struct Valor<bool> {
  static Leitura ler(const Json& valor, bool& destino, Origem);
};

template <>
struct Valor<double> {
  static Leitura ler(const Json& valor, double& destino, Origem);
};

// A JSON integer within [0, maximo]; `nome` is the type's name in the texts ("u32").
Resultado<std::uint64_t> ler_natural(const Json& valor, std::uint64_t maximo,
                                     std::string_view nome);

template <class T>
requires(std::is_unsigned_v<T> && !std::is_same_v<T, bool>) struct Valor<T> {
  static Leitura ler(const Json& valor, T& destino, Origem) {
    static const std::string nome = "u" + std::to_string(std::numeric_limits<T>::digits);
    const auto lido = ler_natural(valor, std::numeric_limits<T>::max(), nome);
    if (!lido) return lido.erro_como_valor();
    destino = static_cast<T>(*lido);
    return {};
  }
};

template <class T>
struct Valor<std::optional<T>> {
  static Leitura ler(const Json& valor, std::optional<T>& destino, Origem origem) {
    if (valor.is_null()) {
      destino.reset();
      return {};
    }
    return Valor<T>::ler(valor, destino.emplace(), origem);
  }
};

template <class T>
struct Valor<std::vector<T>> {
  static Leitura ler(const Json& valor, std::vector<T>& destino, Origem origem) {
    if (!valor.is_array()) return tipo_invalido(valor, "a sequence");
    const auto elementos = detalhe::elementos_de(valor);
    destino.clear();
    destino.reserve(elementos.size());
    for (const auto& elemento : elementos) {
      auto leitura = Valor<T>::ler(elemento, destino.emplace_back(), origem);
      if (!leitura) return leitura;
    }
    return {};
  }
};

template <class T, std::size_t N>
struct Valor<std::array<T, N>> {
  static Leitura ler(const Json& valor, std::array<T, N>& destino, Origem origem) {
    static const std::string esperado = "an array of length " + std::to_string(N);
    if (!valor.is_array()) return tipo_invalido(valor, esperado);
    const auto elementos = detalhe::elementos_de(valor);
    for (std::size_t i = 0; i < N; ++i) {
      if (i == elementos.size()) return comprimento_invalido(i, esperado);
      auto leitura = Valor<T>::ler(elementos[i], destino[i], origem);
      if (!leitura) return leitura;
    }
    if (elementos.size() > N) {
      return comprimento_invalido(elementos.size(), esperado_sem_excesso(origem, N));
    }
    return {};
  }
};

// ---- entry -----------------------------------------------------------------------------

template <class T, class Forma = Valor<T>>
Resultado<T> ler(const Json& valor) {
  T destino{};
  auto leitura = Forma::ler(valor, destino, Origem::valor);
  if (!leitura) return leitura.erro_como_valor();
  return destino;
}

}  // namespace zavel::json
