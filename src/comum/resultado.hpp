/*
 * Holds either a value or an Erro in a [[nodiscard]] type, and ok() tells which one it holds.
 * Callers build a failure with falha() and return T or Erro directly, since both convert
 * implicitly. The void specialisation keeps only the message and a flag.
 */
#pragma once

// A value or the message text of a failure: how every operation reports errors.

#include <string>
#include <utility>
#include <variant>

namespace zavel {

struct Erro {
  std::string mensagem;
};

inline Erro falha(std::string mensagem) {
  return Erro{std::move(mensagem)};
}

template <class T>
class [[nodiscard]] Resultado {
 public:
  Resultado(T valor) : dados_(std::in_place_index<0>, std::move(valor)) {}
  Resultado(Erro erro) : dados_(std::in_place_index<1>, std::move(erro)) {}

  bool ok() const { return dados_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The accessors go through std::get, so valor() on a failure throws std::bad_variant_access, and
  // erro() on a success throws the same way; test ok() first.
  T& valor() & { return std::get<0>(dados_); }
  const T& valor() const& { return std::get<0>(dados_); }
  T&& valor() && { return std::get<0>(std::move(dados_)); }
  T* operator->() { return &valor(); }
  const T* operator->() const { return &valor(); }
  T& operator*() & { return valor(); }
  const T& operator*() const& { return valor(); }

  const std::string& erro() const { return std::get<1>(dados_).mensagem; }
  Erro erro_como_valor() const { return std::get<1>(dados_); }

 private:
  std::variant<T, Erro> dados_;
};

template <>
class [[nodiscard]] Resultado<void> {
 public:
  // A default-built Resultado<void> is a success with an empty message.
  Resultado() = default;
  Resultado(Erro erro) : erro_(std::move(erro.mensagem)), falhou_(true) {}

  bool ok() const { return !falhou_; }
  explicit operator bool() const { return ok(); }
  const std::string& erro() const { return erro_; }
  Erro erro_como_valor() const { return Erro{erro_}; }

 private:
  std::string erro_;
  bool falhou_ = false;
};

}  // namespace zavel
