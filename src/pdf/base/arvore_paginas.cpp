#include "pdf/base/arvore_paginas.hpp"

#include <set>
#include <utility>
#include <vector>

#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/objetos_novos.hpp"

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

Resultado<std::optional<QPDFObjectHandle>> atributo_herdado(QPDFObjectHandle pagina,
                                                            const std::string& chave,
                                                            std::size_t limite_niveis) {
  if (pagina.hasKey(chave)) return std::optional{pagina.getKey(chave)};
  std::set<QPDFObjGen> vistos;
  if (pagina.isIndirect()) vistos.insert(pagina.getObjGen());
  auto no = pagina.getKey("/Parent");
  for (std::size_t nivel = 1; no.isIndirect() && vistos.insert(no.getObjGen()).second; ++nivel) {
    if (nivel > limite_niveis) {
      return falha("árvore de páginas com mais de " + std::to_string(limite_niveis) + " níveis");
    }
    auto dicionario = ler_dicionario(no);
    if (!dicionario) return dicionario.erro_como_valor();
    if (dicionario->hasKey(chave)) return std::optional{dicionario->getKey(chave)};
    no = dicionario->getKey("/Parent");
  }
  return std::optional<QPDFObjectHandle>{};
}

Resultado<void> fixar_atributos_herdados(QPDFObjectHandle pagina) {
  for (const auto& chave : ATRIBUTOS_HERDAVEIS) {
    if (pagina.hasKey(chave)) continue;
    auto valor = atributo_herdado(pagina, chave);
    if (!valor) return valor.erro_como_valor();
    if (*valor) {
      pagina.replaceKey(chave, copiar_valor(**valor, [](QPDFObjectHandle r) { return r; }));
    }
  }
  return {};
}

}  // namespace zavel::pdf
