#include "pdf/writer/contornos_fonte.hpp"

#include <cstdint>

#include "comum/leitura_bytes.hpp"

namespace zavel::pdf {
namespace {

// The first element of the INDEX at `posicao`, and where the INDEX ends. None when its
// offsets are not in order or point past the table: a font that lies about them is damaged.
struct ElementoIndice {
  std::string_view dados;
  std::size_t fim = 0;
};
std::optional<ElementoIndice> primeiro_elemento(std::string_view cff, std::size_t posicao) {
  const auto contagem = ler_u16(cff, posicao);
  if (!contagem) return std::nullopt;
  if (*contagem == 0) return ElementoIndice{{}, posicao + 2};
  const auto tamanho_desvio = ler_u8(cff, posicao + 2);
  if (!tamanho_desvio || *tamanho_desvio < 1 || *tamanho_desvio > 4) return std::nullopt;
  const std::size_t n = std::size_t{*contagem} + 1;
  const auto desvios = ler_trecho(cff, posicao + 3, n * *tamanho_desvio);
  if (!desvios) return std::nullopt;
  // Offsets count from the byte before the data, which follows the offset array.
  const std::size_t base = posicao + 3 + desvios->size() - 1;
  // Every offset at least 1 and none below the one before: each element then lies between
  // its two offsets, and the last offset bounds them all.
  std::uint32_t desvio[2] = {1, 1};
  std::uint32_t anterior = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const auto d = ler_be(*desvios, i * *tamanho_desvio, *tamanho_desvio);
    if (!d || *d < anterior) return std::nullopt;
    anterior = *d;
    if (i < 2) desvio[i] = *d;
  }
  if (!ler_trecho(cff, base + 1, anterior - 1)) return std::nullopt;
  return ElementoIndice{cff.substr(base + desvio[0], desvio[1] - desvio[0]), base + anterior};
}

// Bytes an operand takes in a DICT, given its first byte (1 for operators and small integers).
std::size_t tamanho_operando(std::string_view d, std::size_t i) {
  const unsigned b = static_cast<unsigned char>(d[i]);
  if (b == 12) return 2;
  if (b == 28) return 3;
  if (b == 29) return 5;
  if (b >= 247 && b <= 254) return 2;
  if (b == 30) {  // a real: nibbles up to an 0xF nibble
    std::size_t j = i + 1;
    while (j < d.size() && (static_cast<unsigned char>(d[j]) & 0x0F) != 0x0F &&
           (static_cast<unsigned char>(d[j]) & 0xF0) != 0xF0) {
      ++j;
    }
    return j + 1 - i;
  }
  return 1;
}

}  // namespace

TipoCff tipo_cff(std::string_view cff) {
  const auto tamanho_cabecalho = ler_u8(cff, 2);
  if (!tamanho_cabecalho || *tamanho_cabecalho < 4) return TipoCff::danificado;
  const auto nomes = primeiro_elemento(cff, *tamanho_cabecalho);
  if (!nomes) return TipoCff::danificado;
  const auto topo = primeiro_elemento(cff, nomes->fim);
  if (!topo) return TipoCff::danificado;
  const std::string_view d = topo->dados;
  for (std::size_t i = 0; i < d.size();) {
    const std::size_t tamanho = tamanho_operando(d, i);
    const auto campo = ler_trecho(d, i, tamanho);
    if (!campo) return TipoCff::danificado;  // an operand cut by the end of the DICT
    if (campo->substr(0, 2) == "\x0c\x1e") return TipoCff::com_cid;
    i += tamanho;
  }
  return TipoCff::simples;
}

std::optional<ContornosFonte> contornos_incorporaveis(const FicheiroFonte& fonte) {
  if (!fonte.tabela("glyf").empty() && !fonte.tabela("loca").empty()) {
    return ContornosFonte::truetype;
  }
  const std::string cff = fonte.tabela("CFF ");
  if (!cff.empty() && tipo_cff(cff) == TipoCff::simples) return ContornosFonte::cff;
  return std::nullopt;
}

}  // namespace zavel::pdf
