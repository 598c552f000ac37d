/*
 * Geometry for keeping windows reachable. The visibility test measures how far the window overlaps
 * each monitor's rectangle. The centring computes one top-left point per axis and applies it
 * through the window's operations. All sums are done in 64-bit, so adding 32-bit coordinates and
 * sizes cannot overflow; positions are clamped back to 32-bit only at the end.
 */
#include "shell/ecras/monitores.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zavel::shell {

namespace {

constexpr std::int64_t LARGURA_MINIMA_VISIVEL = 96;
constexpr std::int64_t ALTURA_MINIMA_VISIVEL = 32;
constexpr std::int64_t FAIXA_SUPERIOR = 64;

// Length of the overlap of [a, a + la) and [b, b + lb); negative when apart.
std::int64_t sobreposicao(std::int64_t a, std::int64_t la, std::int64_t b, std::int64_t lb) {
  // Example: a=0, la=100, b=50, lb=100 gives min(100,150)-max(0,50)=50; a=0, la=10, b=20, lb=5
  // gives 10-20=-10, which fails any threshold.
  return std::min(a + la, b + lb) - std::max(a, b);
}

// Values outside the 32-bit range become its nearest limit instead of wrapping around.
std::int32_t saturar(std::int64_t valor) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      valor, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t coordenada_centrada(std::int64_t origem, std::int64_t monitor, std::int64_t janela) {
  // Example: origin 0, monitor 1920, window 800 gives 0+560=560. The division truncates, so an odd
  // leftover puts the extra pixel on the right or bottom.
  return monitor >= janela ? origem + (monitor - janela) / 2 : origem;
}

}  // namespace

bool janela_visivel_em_monitor(Posicao posicao, Tamanho tamanho,
                               std::span<const Monitor> monitores) {
  // A window shorter than the strip is measured over its whole height.
  const std::int64_t faixa = std::min<std::int64_t>(tamanho.altura, FAIXA_SUPERIOR);
  return std::any_of(monitores.begin(), monitores.end(), [&](const Monitor& m) {
    return sobreposicao(posicao.x, tamanho.largura, m.posicao.x, m.tamanho.largura) >=
               LARGURA_MINIMA_VISIVEL &&
           sobreposicao(posicao.y, faixa, m.posicao.y, m.tamanho.altura) >= ALTURA_MINIMA_VISIVEL;
  });
}

Posicao posicao_centrada(Tamanho tamanho, const Monitor& monitor) {
  return Posicao{
      saturar(coordenada_centrada(monitor.posicao.x, monitor.tamanho.largura, tamanho.largura)),
      saturar(coordenada_centrada(monitor.posicao.y, monitor.tamanho.altura, tamanho.altura))};
}

Resultado<void> centrar_janela_no_monitor(OperacoesJanela& janela, bool maximizada,
                                          const Monitor& monitor) {
  if (maximizada) {
    // Done first so that the size read next is the restored size rather than the maximized one.
    if (auto feito = janela.desmaximizar(); !feito) return feito;
  }
  auto tamanho = janela.tamanho_exterior();
  if (!tamanho) return tamanho.erro_como_valor();
  return janela.definir_posicao(posicao_centrada(*tamanho, monitor));
}

}  // namespace zavel::shell
