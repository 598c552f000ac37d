#pragma once

// The message that carries a block of bytes between the program and its web process: its
// parameters are the block's number ("(t)"), its one descriptor the block's memory file.
// Numbers are the sender's own: blocks from the page and blocks to it never meet. GIO only:
// the program and its web-process extension see WebKit through different headers.

#include <gio/gunixfdlist.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/ficheiro_aberto.hpp"

namespace zavel::webview {

inline constexpr char MENSAGEM_BYTES[] = "zavel-bytes";

// Blocks received and not yet taken, by number. A block held is never dropped until it is
// taken or let go: at its bound the store is full, and the connection that brings blocks
// stops being read until one is taken (on a road without such control, the caller decides).
template <class Bloco>
class BlocosPorTomar {
 public:
  static constexpr std::size_t kLimite = 8;

  bool cheio() const { return blocos_.size() >= kLimite; }
  bool vazio() const { return blocos_.empty(); }
  void guardar(std::uint64_t numero, Bloco bloco) { blocos_[numero] = std::move(bloco); }
  const Bloco* procurar(std::uint64_t numero) const {
    auto it = blocos_.find(numero);
    return it == blocos_.end() ? nullptr : &it->second;
  }
  std::optional<Bloco> tomar(std::uint64_t numero) {
    auto it = blocos_.find(numero);
    if (it == blocos_.end()) return std::nullopt;
    Bloco bloco = std::move(it->second);
    blocos_.erase(it);
    return bloco;
  }
  void largar(std::uint64_t numero) { blocos_.erase(numero); }
  void largar_todos() { blocos_.clear(); }

 private:
  std::map<std::uint64_t, Bloco> blocos_;
};

inline GVariant* parametros_bloco(std::uint64_t numero) {
  return g_variant_new("(t)", static_cast<guint64>(numero));
}

struct BlocoRecebido {
  std::uint64_t numero;
  platform::FicheiroAberto descritor;  // the receiver's own copy
};

// A message of any other form carries nothing.
inline std::optional<BlocoRecebido> ler_bloco(GVariant* parametros, GUnixFDList* descritores) {
  if (parametros == nullptr || !g_variant_is_of_type(parametros, G_VARIANT_TYPE("(t)")) ||
      descritores == nullptr || g_unix_fd_list_get_length(descritores) != 1) {
    return std::nullopt;
  }
  guint64 numero = 0;
  g_variant_get(parametros, "(t)", &numero);
  const int descritor = g_unix_fd_list_get(descritores, 0, nullptr);
  if (descritor < 0) return std::nullopt;
  return BlocoRecebido{numero, platform::FicheiroAberto(descritor)};
}

}  // namespace zavel::webview
