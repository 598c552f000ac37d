/*
 * Bounds-checked big-endian reads: every reader goes through ler_trecho, which returns the span
 * only when it fits wholly inside the data. The fixed-width readers narrow or reinterpret the
 * value ler_be builds.
 */
#include "comum/leitura_bytes.hpp"

namespace zavel {

std::optional<std::string_view> ler_trecho(std::string_view dados, std::size_t posicao,
                                           std::size_t tamanho) {
  // Compared without adding, so a huge offset cannot wrap around to a small one.
  if (posicao > dados.size() || tamanho > dados.size() - posicao) return std::nullopt;
  // posicao equal to the size with tamanho 0 passes and gives an empty view.
  return dados.substr(posicao, tamanho);
}

std::optional<std::uint32_t> ler_be(std::string_view dados, std::size_t posicao,
                                    std::size_t tamanho) {
  // Above four bytes the value would no longer fit a uint32_t.
  if (tamanho < 1 || tamanho > 4) return std::nullopt;
  const auto campo = ler_trecho(dados, posicao, tamanho);
  if (!campo) return std::nullopt;
  std::uint32_t valor = 0;
  // Each byte shifts in below the earlier ones: bytes 01 02 at posicao give 0x0102 = 258.
  for (unsigned char c : *campo) valor = (valor << 8) | c;
  return valor;
}

std::optional<std::uint8_t> ler_u8(std::string_view dados, std::size_t posicao) {
  const auto v = ler_be(dados, posicao, 1);
  if (!v) return std::nullopt;
  return static_cast<std::uint8_t>(*v);
}

std::optional<std::uint16_t> ler_u16(std::string_view dados, std::size_t posicao) {
  const auto v = ler_be(dados, posicao, 2);
  if (!v) return std::nullopt;
  return static_cast<std::uint16_t>(*v);
}

std::optional<std::uint32_t> ler_u32(std::string_view dados, std::size_t posicao) {
  return ler_be(dados, posicao, 4);
}

std::optional<std::int16_t> ler_i16(std::string_view dados, std::size_t posicao) {
  const auto v = ler_u16(dados, posicao);
  if (!v) return std::nullopt;
  // The two's-complement bit pattern is kept, so bytes FF FE read as -2.
  return static_cast<std::int16_t>(*v);
}

std::optional<std::int32_t> ler_i32(std::string_view dados, std::size_t posicao) {
  const auto v = ler_u32(dados, posicao);
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::optional<std::string_view> ler_etiqueta(std::string_view dados, std::size_t posicao) {
  return ler_trecho(dados, posicao, 4);
}

}  // namespace zavel
