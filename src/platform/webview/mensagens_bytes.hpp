#pragma once

// The message that carries a block of bytes between the program and its web process: its
// parameters are the block's number ("(t)"), its one descriptor the block's memory file.
// Numbers are the sender's own: blocks from the page and blocks to it never meet. GIO only:
// the program and its web-process extension see WebKit through different headers.

#include <gio/gunixfdlist.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zavel::webview {

inline constexpr char MENSAGEM_BYTES[] = "zavel-bytes";
// Blocks received and not yet taken (a page gone before it asked) are dropped past this count.
inline constexpr std::size_t BLOCOS_POR_TOMAR = 8;

inline GVariant* parametros_bloco(std::uint64_t numero) {
  return g_variant_new("(t)", static_cast<guint64>(numero));
}

struct BlocoRecebido {
  std::uint64_t numero;
  int descritor;  // the receiver's own copy, to close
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
  return BlocoRecebido{numero, descritor};
}

}  // namespace zavel::webview
