#include "pdf/writer/contornos_fonte.hpp"

#include <cstdint>

namespace zavel::pdf {
namespace {

std::uint32_t ler_be(std::string_view t, std::size_t pos, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(t[pos + i]);
  return v;
}

// The first element of the INDEX at `pos`, and where the INDEX ends. None when it is cut.
struct ElementoIndice {
  std::string_view dados;
  std::size_t fim = 0;
};
std::optional<ElementoIndice> primeiro_elemento(std::string_view cff, std::size_t pos) {
  if (pos + 2 > cff.size()) return std::nullopt;
  const std::uint32_t contagem = ler_be(cff, pos, 2);
  if (contagem == 0) return ElementoIndice{{}, pos + 2};
  if (pos + 3 > cff.size()) return std::nullopt;
  const std::size_t tamanho_desvio = static_cast<unsigned char>(cff[pos + 2]);
  if (tamanho_desvio < 1 || tamanho_desvio > 4) return std::nullopt;
  const std::size_t desvios = pos + 3;
  const std::size_t base = desvios + (contagem + 1) * tamanho_desvio - 1;
  if (base >= cff.size()) return std::nullopt;
  const std::uint32_t inicio = ler_be(cff, desvios, tamanho_desvio);
  const std::uint32_t seguinte = ler_be(cff, desvios + tamanho_desvio, tamanho_desvio);
  const std::uint32_t ultimo = ler_be(cff, desvios + contagem * tamanho_desvio, tamanho_desvio);
  if (inicio < 1 || seguinte < inicio || base + ultimo > cff.size()) return std::nullopt;
  return ElementoIndice{cff.substr(base + inicio, seguinte - inicio), base + ultimo};
}

}  // namespace

bool cff_com_cid(std::string_view cff) {
  if (cff.size() < 4) return false;
  const auto nomes = primeiro_elemento(cff, static_cast<unsigned char>(cff[2]));
  if (!nomes) return false;
  const auto topo = primeiro_elemento(cff, nomes->fim);
  if (!topo) return false;
  const std::string_view d = topo->dados;
  for (std::size_t i = 0; i < d.size();) {
    const unsigned b = static_cast<unsigned char>(d[i]);
    if (b == 12) {
      if (i + 1 < d.size() && static_cast<unsigned char>(d[i + 1]) == 30) return true;
      i += 2;
    } else if (b == 28) {
      i += 3;
    } else if (b == 29) {
      i += 5;
    } else if (b == 30) {  // a real: nibbles up to an 0xF nibble
      ++i;
      while (i < d.size() && (static_cast<unsigned char>(d[i]) & 0x0F) != 0x0F &&
             (static_cast<unsigned char>(d[i]) & 0xF0) != 0xF0) {
        ++i;
      }
      ++i;
    } else if (b >= 247 && b <= 254) {
      i += 2;
    } else {
      ++i;  // an operand of one byte or an operator
    }
  }
  return false;
}

std::optional<ContornosFonte> contornos_incorporaveis(const FicheiroFonte& fonte) {
  if (!fonte.tabela("glyf").empty() && !fonte.tabela("loca").empty()) {
    return ContornosFonte::truetype;
  }
  const std::string cff = fonte.tabela("CFF ");
  if (!cff.empty() && !cff_com_cid(cff)) return ContornosFonte::cff;
  return std::nullopt;
}

}  // namespace zavel::pdf
