/*
 * Rebuilds an sfnt font with some tables swapped, added or dropped. It reads the given bytes'
 * table directory into a map ordered by tag, applies the changes, then writes a fresh 12-byte
 * header, one 16-byte record per table and the table bodies, each padded to four bytes. A record
 * whose offset or length falls outside the bytes throws instead.
 */
#include "apoio/fontes_montadas.hpp"

#include <stdexcept>

#include "comum/leitura_bytes.hpp"

namespace zavel::teste {
namespace {

// Appends the low `bytes` bytes of `valor`, most significant first: 0x0102 with 2 gives 0x01 then
// 0x02.
void escrever_be(std::string& saida, std::uint32_t valor, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) saida += static_cast<char>((valor >> (8 * i)) & 0xFF);
}

}  // namespace

std::string fonte_com_tabelas(std::string_view fonte,
                              const std::map<std::string, std::optional<std::string>>& alteracoes) {
  // The table count is the 16-bit value right after the 4-byte version.
  const auto numero = ler_u16(fonte, 4);
  if (!numero) throw std::invalid_argument("sem diretório de tabelas");
  // Ordered by tag bytes, as the directory's records must be.
  std::map<std::string, std::string> tabelas;
  for (std::size_t i = 0; i < *numero; ++i) {
    // Records follow the 12-byte header, 16 bytes each: tag, checksum, offset, length; record 2
    // starts at 44.
    const std::size_t registo = 12 + 16 * i;
    const auto etiqueta = ler_etiqueta(fonte, registo);
    const auto posicao = ler_u32(fonte, registo + 8);
    const auto tamanho = ler_u32(fonte, registo + 12);
    const auto dados = posicao && tamanho ? ler_trecho(fonte, *posicao, *tamanho) : std::nullopt;
    if (!etiqueta || !dados) throw std::invalid_argument("diretório de tabelas cortado");
    tabelas[std::string(*etiqueta)] = std::string(*dados);
  }
  for (const auto& [etiqueta, dados] : alteracoes) {
    if (dados) {
      tabelas[etiqueta] = *dados;
    } else {
      tabelas.erase(etiqueta);
    }
  }

  std::string saida(fonte.substr(0, 4));  // sfnt version
  const auto n = static_cast<std::uint32_t>(tabelas.size());
  std::uint32_t potencia = 1;
  int expoente = 0;
  // Finds the largest power of two not above n: for n = 5, potencia 4 and expoente 2, so the
  // header gets 64, 2 and 80 - 64 = 16.
  while (potencia * 2 <= n) {
    potencia *= 2;
    ++expoente;
  }
  escrever_be(saida, n, 2);
  escrever_be(saida, potencia * 16, 2);
  escrever_be(saida, static_cast<std::uint32_t>(expoente), 2);
  escrever_be(saida, n * 16 - potencia * 16, 2);
  std::string corpo;
  // The first table starts right after the header and all n records.
  std::uint32_t posicao = 12 + 16 * n;
  for (const auto& [etiqueta, dados] : tabelas) {
    saida += etiqueta;
    escrever_be(saida, 0, 4);
    escrever_be(saida, posicao, 4);
    escrever_be(saida, static_cast<std::uint32_t>(dados.size()), 4);
    corpo += dados;
    // A 10-byte table gets 2 zero bytes, so every later offset stays a multiple of four.
    corpo.append((4 - dados.size() % 4) % 4, '\0');  // tables start on 4-byte boundaries
    posicao = static_cast<std::uint32_t>(12 + 16 * n + corpo.size());
  }
  return saida + corpo;
}

}  // namespace zavel::teste
