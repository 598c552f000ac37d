/*
 * Bounds the PDF page tree before qpdf's own page listing runs, reads the page contents under a
 * budget of decoded bytes, and resolves inherited page attributes. excesso_arvore_paginas walks
 * the tree with its own pending list, counting leaves and levels. listar_paginas runs that walk
 * before getAllPages, and ler_paginas_inteiras builds on the resulting list. It decodes each
 * page's content streams once, against a single budget shared by the whole document.
 * atributo_herdado climbs the Parent links with a visited set and a level cap, and
 * fixar_atributos_herdados copies each inheritable attribute it finds onto the page itself.
 */
#include "pdf/base/arvore_paginas.hpp"

#include <algorithm>
#include <limits>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <utility>
#include <vector>

#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/objetos_novos.hpp"

namespace zavel::pdf {

std::optional<std::string> excesso_arvore_paginas(QPDF& documento, std::size_t limite_paginas,
                                                  std::size_t limite_niveis) {
  std::size_t paginas = 0;
  // Visited indirect nodes, so a Kids cycle, or a node shared by two parents, is walked only once.
  std::set<QPDFObjGen> nos_vistos;
  // Each pending node with its level (the catalog's Pages is level 1).
  std::vector<std::pair<QPDFObjectHandle, std::size_t>> pendentes{
      {documento.getRoot().getKey("/Pages"), 1}};
  while (!pendentes.empty()) {
    auto [no, nivel] = pendentes.back();
    pendentes.pop_back();
    // Direct nodes have no object number to record, so they are always entered.
    if (no.isIndirect() && !nos_vistos.insert(no.getObjGen()).second) continue;
    // Depth is checked when a node is taken: with a limit of 2, Pages and its child nodes pass,
    // and a node one level below them fails.
    if (nivel > limite_niveis) {
      return "árvore de páginas com mais de " + std::to_string(limite_niveis) + " níveis";
    }
    auto filhos = no.getKey("/Kids");
    if (!filhos.isArray()) continue;
    for (auto& filho : filhos.getArrayAsVector()) {
      // Any dictionary with Kids is a node to enter; every other child, even one that is not a
      // dictionary, counts as a page.
      if (filho.isDictionary() && filho.hasKey("/Kids")) {
        pendentes.emplace_back(filho, nivel + 1);
      } else if (++paginas > limite_paginas) {
        return "mais de " + std::to_string(limite_paginas) + " páginas na árvore";
      }
    }
  }
  return std::nullopt;
}

std::size_t limite_conteudo_paginas(std::size_t bytes_ficheiro) {
  // When the multiplication would overflow, the limit becomes the largest size_t.
  if (bytes_ficheiro > std::numeric_limits<std::size_t>::max() / CONTEUDO_POR_BYTE_FICHEIRO) {
    return std::numeric_limits<std::size_t>::max();
  }
  // A small file still gets at least the minimum.
  return std::max(LIMITE_MINIMO_CONTEUDO_PAGINAS, bytes_ficheiro * CONTEUDO_POR_BYTE_FICHEIRO);
}

Resultado<std::vector<QPDFObjectHandle>> listar_paginas(QPDF& documento) {
  // qpdf lists pages recursively: a hostile tree would overflow the stack.
  if (auto excesso = excesso_arvore_paginas(documento)) return falha(*excesso);
  return documento.getAllPages();
}

namespace {

// The content streams read so far, and the decoded bytes still allowed.
struct LeituraConteudos {
  // A content stream shared by several pages is decoded and charged only once.
  std::set<QPDFObjGen> lidos;
  std::size_t limite;
  // What is left of limite across all the pages read so far.
  std::size_t restante;
};

// Why the page is not whole, or nothing.
std::optional<std::string> defeito_pagina(QPDF& documento, QPDFObjectHandle pagina,
                                          LeituraConteudos& leitura) {
  if (!pagina.isDictionary()) return erro_tipo("dictionary", pagina);
  for (auto& conteudo : QPDFPageObjectHelper(pagina).getPageContents()) {
    if (conteudo.isIndirect() && !leitura.lidos.insert(conteudo.getObjGen()).second) continue;
    // Warnings are counted before decoding, so only a warning that this stream adds is taken as
    // its reason.
    const std::size_t avisos = documento.numWarnings();
    switch (descodificar_sem_guardar(conteudo, leitura.restante)) {
      case DescodificacaoStream::completa:
        continue;
      case DescodificacaoStream::excede_limite:
        return "conteúdo das páginas com mais de " + std::to_string(leitura.limite) +
               " bytes descodificados";
      case DescodificacaoStream::falhou:
        break;
    }
    // qpdf says why in a warning; a filter it does not know gets none.
    if (documento.numWarnings() > avisos) return documento.getWarnings().back().getMessageDetail();
    return "o stream de conteúdo " + conteudo.getObjGen().unparse(' ') +
           " não se pode descodificar";
  }
  return std::nullopt;
}

}  // namespace

Resultado<std::vector<QPDFObjectHandle>> ler_paginas_inteiras(QPDF& documento,
                                                              std::size_t limite_conteudo) {
  auto paginas = listar_paginas(documento);
  if (!paginas) return paginas;
  // The budget starts full, and the same leitura goes to every page, so the limit covers the whole
  // document.
  LeituraConteudos leitura{{}, limite_conteudo, limite_conteudo};
  for (std::size_t i = 0; i < paginas->size(); ++i) {
    if (auto defeito = defeito_pagina(documento, (*paginas)[i], leitura)) {
      // Pages are numbered from 1 in the message.
      return falha("página " + std::to_string(i + 1) + ": " + *defeito);
    }
  }
  return paginas;
}

Resultado<std::optional<QPDFObjectHandle>> atributo_herdado(QPDFObjectHandle pagina,
                                                            const std::string& chave,
                                                            std::size_t limite_niveis) {
  // A key on the page itself wins, without reading any Parent.
  if (pagina.hasKey(chave)) return std::optional{pagina.getKey(chave)};
  std::set<QPDFObjGen> vistos;
  // The page is recorded as visited, so a Parent that points back to it stops the climb.
  if (pagina.isIndirect()) vistos.insert(pagina.getObjGen());
  auto no = pagina.getKey("/Parent");
  // The climb also stops at a direct or already-seen Parent, returning an empty optional rather
  // than an error; level 1 is the page's own parent.
  for (std::size_t nivel = 1; no.isIndirect() && vistos.insert(no.getObjGen()).second; ++nivel) {
    if (nivel > limite_niveis) {
      return falha("árvore de páginas com mais de " + std::to_string(limite_niveis) + " níveis");
    }
    auto dicionario = ler_dicionario(no);
    // A Parent that is not a dictionary is an error, passed on to the caller.
    if (!dicionario) return dicionario.erro_como_valor();
    if (dicionario->hasKey(chave)) return std::optional{dicionario->getKey(chave)};
    no = dicionario->getKey("/Parent");
  }
  return std::optional<QPDFObjectHandle>{};
}

Resultado<void> fixar_atributos_herdados(QPDFObjectHandle pagina) {
  for (const auto& chave : ATRIBUTOS_HERDAVEIS) {
    // Keys already on the page are kept as they are.
    if (pagina.hasKey(chave)) continue;
    auto valor = atributo_herdado(pagina, chave);
    if (!valor) return valor.erro_como_valor();
    if (*valor) {
      // The inherited value is written onto the page, so the page no longer relies on its
      // ancestors for this key.
      pagina.replaceKey(chave, copiar_valor(**valor, [](QPDFObjectHandle r) { return r; }));
    }
  }
  return {};
}

}  // namespace zavel::pdf
