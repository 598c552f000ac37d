/*
 * Positioned reads and writes through pread, pwrite and ftruncate, each retrying after EINTR and
 * looping over short transfers; reescrever_final builds on escrever_em.
 */
#include "platform/ficheiro_posicionado.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zavel::platform {

Resultado<std::string> ler_intervalo(const FicheiroAberto& ficheiro, std::uint64_t inicio,
                                     std::size_t tamanho) {
  // The buffer starts at full size and is trimmed to what was read: asking for 100 bytes at offset
  // 950 of a 1000-byte file gives 50.
  std::string bytes(tamanho, '\0');
  std::size_t lidos = 0;
  while (lidos < tamanho) {
    const ssize_t n = ::pread(ficheiro.descritor(), bytes.data() + lidos, tamanho - lidos,
                              static_cast<off_t>(inicio + lidos));
    if (n < 0) {
      if (errno == EINTR) continue;
      return erro_do_sistema(errno);
    }
    // A zero-byte read is the end of the file; without this break the loop would never end.
    if (n == 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  bytes.resize(lidos);
  return bytes;
}

Resultado<void> escrever_em(const FicheiroAberto& ficheiro, std::uint64_t inicio,
                            std::string_view bytes) {
  std::uint64_t posicao = inicio;
  while (!bytes.empty()) {
    const ssize_t n =
        ::pwrite(ficheiro.descritor(), bytes.data(), bytes.size(), static_cast<off_t>(posicao));
    if (n < 0) {
      if (errno == EINTR) continue;
      return erro_do_sistema(errno);
    }
    // A short write moves both the view and the offset on, so the rest lands right after the bytes
    // already written.
    bytes.remove_prefix(static_cast<std::size_t>(n));
    posicao += static_cast<std::uint64_t>(n);
  }
  return {};
}

Resultado<void> reescrever_final(const FicheiroAberto& ficheiro, std::uint64_t inicio,
                                 std::string_view bytes) {
  // ftruncate runs only after every byte is written, so a failed write leaves the old length; 10
  // bytes at offset 40 of a 100-byte file leave it 50 bytes long.
  if (auto escrito = escrever_em(ficheiro, inicio, bytes); !escrito) return escrito;
  const std::uint64_t fim = inicio + bytes.size();
  if (::ftruncate(ficheiro.descritor(), static_cast<off_t>(fim)) != 0) {
    return erro_do_sistema(errno);
  }
  return {};
}

}  // namespace zavel::platform
