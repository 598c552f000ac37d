#include "pdf/base/marcadores.hpp"

namespace zavel::pdf {

std::vector<std::size_t> contar_descendentes_marcadores(
    const std::vector<std::optional<std::size_t>>& pais) {
  // One pass from the end: each item's count is complete before it is added to its parent's.
  // No recursion, so an outline nested as deep as it is long costs no stack.
  std::vector<std::size_t> contagens(pais.size(), 0);
  for (std::size_t i = pais.size(); i-- > 0;) {
    if (pais[i]) contagens[*pais[i]] += 1 + contagens[i];
  }
  return contagens;
}

void ligar_marcadores(QPDFObjectHandle raiz, const std::vector<QPDFObjectHandle>& itens,
                      const std::vector<std::optional<std::size_t>>& pais) {
  const std::size_t n = itens.size();
  std::vector<std::vector<std::size_t>> filhos(n);
  std::vector<std::size_t> de_topo;
  for (std::size_t i = 0; i < n; ++i) (pais[i] ? filhos[*pais[i]] : de_topo).push_back(i);

  auto ligar_irmaos = [&](const std::vector<std::size_t>& irmaos, QPDFObjectHandle pai) {
    for (std::size_t k = 0; k < irmaos.size(); ++k) {
      auto item = itens[irmaos[k]];
      item.replaceKey("/Parent", pai);
      if (k > 0) item.replaceKey("/Prev", itens[irmaos[k - 1]]);
      if (k + 1 < irmaos.size()) item.replaceKey("/Next", itens[irmaos[k + 1]]);
    }
  };
  ligar_irmaos(de_topo, raiz);
  const auto contagens = contar_descendentes_marcadores(pais);
  for (std::size_t i = 0; i < n; ++i) {
    if (filhos[i].empty()) continue;
    ligar_irmaos(filhos[i], itens[i]);
    auto item = itens[i];  // a handle: the copy changes the same object
    item.replaceKey("/First", itens[filhos[i].front()]);
    item.replaceKey("/Last", itens[filhos[i].back()]);
    item.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(contagens[i])));
  }
  raiz.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
  raiz.replaceKey("/First", itens[de_topo.front()]);
  raiz.replaceKey("/Last", itens[de_topo.back()]);
  raiz.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(n)));
}

}  // namespace zavel::pdf
