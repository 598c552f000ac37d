#include "pdf/base/arvore_paginas.hpp"

#include <set>
#include <utility>
#include <vector>

namespace zavel::pdf {

std::optional<std::string> excesso_arvore_paginas(QPDF& documento, std::size_t limite_paginas,
                                                  std::size_t limite_niveis) {
  std::size_t paginas = 0;
  std::set<QPDFObjGen> nos_vistos;
  // Each pending node with its level (the catalog's Pages is level 1).
  std::vector<std::pair<QPDFObjectHandle, std::size_t>> pendentes{
      {documento.getRoot().getKey("/Pages"), 1}};
  while (!pendentes.empty()) {
    auto [no, nivel] = pendentes.back();
    pendentes.pop_back();
    if (no.isIndirect() && !nos_vistos.insert(no.getObjGen()).second) continue;
    if (nivel > limite_niveis) {
      return "árvore de páginas com mais de " + std::to_string(limite_niveis) + " níveis";
    }
    auto filhos = no.getKey("/Kids");
    if (!filhos.isArray()) continue;
    for (auto& filho : filhos.getArrayAsVector()) {
      if (filho.isDictionary() && filho.hasKey("/Kids")) {
        pendentes.emplace_back(filho, nivel + 1);
      } else if (++paginas > limite_paginas) {
        return "mais de " + std::to_string(limite_paginas) + " páginas na árvore";
      }
    }
  }
  return std::nullopt;
}

}  // namespace zavel::pdf
