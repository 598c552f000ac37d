#include "comum/substituir_marcas.hpp"

#include <vector>

namespace zavel {

std::string substituir_marcas(std::string_view texto, std::span<const Marca> marcas) {
  if (marcas.empty()) return std::string(texto);
  constexpr auto nenhuma = std::string_view::npos;
  // The next place of each mark at or after the text already copied.
  std::vector<std::size_t> proxima;
  proxima.reserve(marcas.size());
  for (const Marca& m : marcas) proxima.push_back(m.marca.empty() ? nenhuma : texto.find(m.marca));

  std::string saida;
  saida.reserve(texto.size());
  std::size_t copiado = 0;
  for (;;) {
    std::size_t escolhida = 0;
    for (std::size_t i = 1; i < marcas.size(); ++i) {
      if (proxima[i] < proxima[escolhida]) escolhida = i;
    }
    if (proxima[escolhida] == nenhuma) break;
    const std::size_t inicio = proxima[escolhida];
    saida.append(texto.substr(copiado, inicio - copiado));
    saida.append(marcas[escolhida].nome);
    copiado = inicio + marcas[escolhida].marca.size();
    // Marks that began inside the one just replaced are looked for again after it.
    for (std::size_t i = 0; i < marcas.size(); ++i) {
      if (proxima[i] != nenhuma && proxima[i] < copiado) {
        proxima[i] = texto.find(marcas[i].marca, copiado);
      }
    }
  }
  saida.append(texto.substr(copiado));
  return saida;
}

}  // namespace zavel
