/*
 * Builds the outline tree for a piece's index. Each entry becomes an item whose GoTo action shows
 * its page fitted to the window. Each item's parent is found from the levels with a stack, and
 * `ligar_marcadores` links the items under a new root that is set as the catalog's /Outlines.
 */
#include "pdf/writer/indice_peca.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "pdf/base/marcadores.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/texto_pdf.hpp"
#include "pdf/writer/objetos_documento.hpp"

namespace zavel::pdf {

Resultado<void> criar_indice_peca(QPDF& documento, const std::vector<ItemIndicePayload>& indice) {
  if (indice.empty()) return {};
  const std::size_t n = indice.size();
  std::vector<QPDFObjectHandle> itens;
  std::vector<std::optional<std::size_t>> pai(n);
  std::vector<std::pair<unsigned, std::size_t>> pilha;  // (level, item)

  for (std::size_t i = 0; i < n; ++i) {
    const auto& item = indice[i];
    // A page number that does not resolve stops the build with an error, after the earlier items
    // were already added as objects.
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
    d.replaceKey("/A", destino);
    itens.push_back(adicionar_objeto(documento, d));
  }
  auto raiz = adicionar_objeto(documento, QPDFObjectHandle::newDictionary());

    ligar_marcadores(raiz, itens, pai);
  auto catalogo = ler_dicionario(documento.getRoot());
  if (!catalogo) return catalogo.erro_como_valor();
  catalogo->replaceKey("/Outlines", raiz);
  return {};
}

}  // namespace zavel::pdf
