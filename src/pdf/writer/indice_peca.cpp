#include "pdf/writer/indice_peca.hpp"

#include <optional>
#include <utility>

#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/texto_pdf.hpp"
#include "pdf/writer/objetos_documento.hpp"

namespace zavel::pdf {

std::size_t contar_descendentes_marcador(std::size_t indice,
                                         const std::vector<std::vector<std::size_t>>& filhos) {
  std::size_t total = 0;
  for (auto filho : filhos[indice]) total += 1 + contar_descendentes_marcador(filho, filhos);
  return total;
}

Resultado<void> criar_indice_peca(QPDF& documento, const std::vector<ItemIndicePayload>& indice) {
  if (indice.empty()) return {};
  const std::size_t n = indice.size();
  std::vector<QPDFObjectHandle> itens;
  std::vector<std::optional<std::size_t>> pai(n);
  std::vector<std::vector<std::size_t>> filhos(n);
  std::vector<std::size_t> de_topo;
  std::vector<std::pair<unsigned, std::size_t>> pilha;  // (level, item)

  for (std::size_t i = 0; i < n; ++i) {
    const auto& item = indice[i];
    auto pagina = pagina_numero(documento, item.pagina);
    if (!pagina) {
      return falha("Página " + std::to_string(item.pagina) + " inválida no índice");
    }
    const unsigned nivel = item.nivel.value_or(0);
    while (!pilha.empty() && pilha.back().first >= nivel) pilha.pop_back();
    if (!pilha.empty()) pai[i] = pilha.back().second;
    pilha.emplace_back(nivel, i);

    auto destino = QPDFObjectHandle::newDictionary();
    destino.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
    destino.replaceKey("/D",
                       QPDFObjectHandle::newArray({*pagina, QPDFObjectHandle::newName("/Fit")}));
    auto d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Title", texto_pdf(item.titulo));
    d.replaceKey("/Parent", QPDFObjectHandle::newNull());  // set once the root exists
    d.replaceKey("/A", destino);
    itens.push_back(adicionar_objeto(documento, d));
    (pai[i] ? filhos[*pai[i]] : de_topo).push_back(i);
  }
  auto raiz = adicionar_objeto(documento, QPDFObjectHandle::newDictionary());

  auto ligar_irmaos = [&](const std::vector<std::size_t>& irmaos) {
    for (std::size_t k = 0; k < irmaos.size(); ++k) {
      auto d = itens[irmaos[k]];
      if (k > 0) d.replaceKey("/Prev", itens[irmaos[k - 1]]);
      if (k + 1 < irmaos.size()) d.replaceKey("/Next", itens[irmaos[k + 1]]);
    }
  };
  ligar_irmaos(de_topo);
  for (std::size_t i = 0; i < n; ++i) {
    itens[i].replaceKey("/Parent", pai[i] ? itens[*pai[i]] : raiz);
    ligar_irmaos(filhos[i]);
    if (filhos[i].empty()) continue;
    itens[i].replaceKey("/First", itens[filhos[i].front()]);
    itens[i].replaceKey("/Last", itens[filhos[i].back()]);
    itens[i].replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(
                                      contar_descendentes_marcador(i, filhos))));
  }

  raiz.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
  raiz.replaceKey("/First", itens[de_topo.front()]);
  raiz.replaceKey("/Last", itens[de_topo.back()]);
  raiz.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(n)));
  auto catalogo = ler_dicionario(documento.getRoot());
  if (!catalogo) return catalogo.erro_como_valor();
  catalogo->replaceKey("/Outlines", raiz);
  return {};
}

}  // namespace zavel::pdf
