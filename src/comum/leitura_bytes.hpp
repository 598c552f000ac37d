#pragma once

// Checked reads of outside bytes (font tables, CFF data, ICC headers): every field is read
// only after its whole extent was found inside the span, so a lying offset or length gives
// "out of range" (an empty optional) and never a read past the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zavel {

// The `tamanho` bytes at `posicao`; none when any of them lies past the end (also when the
// sum would overflow).
std::optional<std::string_view> ler_trecho(std::string_view dados, std::size_t posicao,
                                           std::size_t tamanho);

// An unsigned big-endian number of 1 to 4 bytes (CFF offsets come in any of these sizes);
// none for any other size.
std::optional<std::uint32_t> ler_be(std::string_view dados, std::size_t posicao,
                                    std::size_t tamanho);

std::optional<std::uint8_t> ler_u8(std::string_view dados, std::size_t posicao);
std::optional<std::uint16_t> ler_u16(std::string_view dados, std::size_t posicao);
std::optional<std::uint32_t> ler_u32(std::string_view dados, std::size_t posicao);
std::optional<std::int16_t> ler_i16(std::string_view dados, std::size_t posicao);
std::optional<std::int32_t> ler_i32(std::string_view dados, std::size_t posicao);

// A four-byte tag ("head", "CFF ", "acsp").
std::optional<std::string_view> ler_etiqueta(std::string_view dados, std::size_t posicao);

}  // namespace zavel
