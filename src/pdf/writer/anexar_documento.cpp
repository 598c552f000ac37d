#include "pdf/writer/anexar_documento.hpp"

#include <map>
#include <set>
#include <vector>

#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/writer/objetos_documento.hpp"

namespace zavel::pdf {
namespace {

using Mapa = std::map<QPDFObjGen, QPDFObjectHandle>;

// Cross-reference and object streams are containers of the file's layout, not objects of
// the document: once their objects are read they have no use.
bool contentor_de_ficheiro(QPDFObjectHandle objeto) {
  if (!objeto.isStream()) return false;
  auto tipo = objeto.getDict().getKey("/Type");
  return tipo.isNameAndEquals("/XRef") || tipo.isNameAndEquals("/ObjStm");
}

using Escalares = std::unordered_map<std::string, QPDFObjectHandle>;

// A long string would cost its length again as the key, and repeats rarely.
constexpr std::size_t kMaximoTextoPartilhado = 64;

QPDFObjectHandle escalar_partilhado(Escalares& escalares, QPDFObjectHandle valor) {
  if (valor.isString() && valor.getStringValue().size() > kMaximoTextoPartilhado) {
    return valor.shallowCopy();
  }
  // The type first: the integer 1 and the real 1 unparse alike.
  std::string chave(1, static_cast<char>(valor.getTypeCode()));
  chave += valor.unparse();
  auto [posicao, novo] = escalares.try_emplace(std::move(chave));
  if (novo) posicao->second = valor.shallowCopy();  // owned by no document
  return posicao->second;
}

// The objects that `raiz` reaches through references, itself included.
std::set<QPDFObjGen> alcancaveis(QPDFObjectHandle raiz) {
  std::set<QPDFObjGen> vistos;
  std::vector<QPDFObjectHandle> pendentes{raiz};
  while (!pendentes.empty()) {
    auto valor = pendentes.back();
    pendentes.pop_back();
    if (valor.isIndirect() && !vistos.insert(valor.getObjGen()).second) continue;
    if (valor.isStream()) {
      pendentes.push_back(valor.getDict());
    } else if (valor.isArray()) {
      for (auto item : valor.aitems()) pendentes.push_back(item);
    } else if (valor.isDictionary()) {
      for (auto [chave, item] : valor.ditems()) pendentes.push_back(item);
    }
  }
  return vistos;
}

// Moves the objects of `origem` that its page tree reaches into `destino`, in the order of
// their old numbers, each under the next free number there. The rest (the sheet's own
// catalog and information dictionary, say) would only be left out when the piece is
// written, and would hold memory until then. References inside them are rewritten to the
// new numbers; one to an object the source does not hold becomes null.
Mapa mover_objetos(QPDF& origem, QPDF& destino, QPDFObjectHandle raiz_origem,
                   Escalares& escalares) {
  Mapa novos;
  const auto usados = alcancaveis(raiz_origem);
  auto objetos = origem.getAllObjects();
  for (auto& objeto : objetos) {
    if (!usados.count(objeto.getObjGen()) || contentor_de_ficheiro(objeto)) continue;
    // Not an indirect null as the number's holder: qpdf leaves out a dictionary key whose
    // value is null, so a reference copied before its object is filled in would be lost.
    novos[objeto.getObjGen()] =
        objeto.isStream() ? destino.newStream() : QPDFObjectHandle::newReserved(&destino);
  }
  auto referencia = [&](QPDFObjectHandle r) {
    auto novo = novos.find(r.getObjGen());
    return novo == novos.end() ? QPDFObjectHandle::newNull() : novo->second;
  };
  auto escalar = [&](QPDFObjectHandle e) { return escalar_partilhado(escalares, e); };
  for (auto& objeto : objetos) {
    auto novo = novos.find(objeto.getObjGen());
    if (novo == novos.end()) continue;
    if (!objeto.isStream()) {
      // The object's own value (a direct copy of its top level), not a reference to it.
      destino.replaceReserved(novo->second,
                              copiar_valor(objeto.shallowCopy(), referencia, escalar));
      continue;
    }
    auto dict = objeto.getDict();
    auto novo_dict = novo->second.getDict();
    for (auto [chave, valor] : dict.ditems()) {
      if (chave != "/Length") novo_dict.replaceKey(chave, copiar_valor(valor, referencia, escalar));
    }
    // The data as stored, still encoded by its own filters (decryption is undone).
    auto dados = objeto.getRawStreamData();
    novo->second.replaceStreamData(dados, novo_dict.getKey("/Filter"),
                                   novo_dict.getKey("/DecodeParms"));
  }
  return novos;
}

}  // namespace

Resultado<PaginasAnexadas> anexar_documento_folha(PecaAcumulada& acumulada, DocumentoPdf folha) {
    // Even the first document must have a page tree: the output's pages hang from it.
    auto raiz_origem = raiz_arvore_paginas(*folha.qpdf);
    if (!raiz_origem) return raiz_origem.erro_como_valor();
    PaginasAnexadas anexadas;
    anexadas.paginas = folha.qpdf->getAllPages();
    anexadas.quantas = static_cast<std::uint32_t>(anexadas.paginas.size());
    anexadas.primeira = acumulada.paginas + 1;
    if (!acumulada.documento) {
      // This root becomes the piece's, and later sheets hang under it: what it holds for its
      // own pages is set on them, so those sheets inherit none of it.
      for (auto& pagina : anexadas.paginas) {
        auto herdados = fixar_atributos_herdados(pagina);
        if (!herdados) return herdados.erro_como_valor();
      }
      for (const auto& chave : ATRIBUTOS_HERDAVEIS) raiz_origem->removeKey(chave);
      acumulada.documento = std::move(folha);
      acumulada.paginas = anexadas.quantas;
      return anexadas;
    }
    QPDF& destino = *acumulada.documento->qpdf;
    auto raiz = raiz_arvore_paginas(destino);
    if (!raiz) return raiz.erro_como_valor();

    auto novos = mover_objetos(*folha.qpdf, destino, *raiz_origem, acumulada.escalares);
    const auto raiz_folha = novos.find(raiz_origem->getObjGen());
  if (raiz_folha == novos.end()) return falha(erro_tipo("reference", QPDFObjectHandle::newNull()));

    auto filhos = raiz->getKey("/Kids");
    if (!filhos.isArray()) return falha(erro_tipo("array", filhos));
    auto contagem = raiz->getKey("/Count");
    if (!contagem.isInteger()) return falha(erro_tipo("integer", contagem));
    filhos.appendItem(raiz_folha->second);
    raiz->replaceKey("/Count",
                     QPDFObjectHandle::newInteger(contagem.getIntValue() + anexadas.quantas));
    raiz_folha->second.replaceKey("/Parent", *raiz);
    for (auto& pagina : anexadas.paginas) pagina = novos.at(pagina.getObjGen());
    acumulada.paginas += anexadas.quantas;
    return anexadas;
}

}  // namespace zavel::pdf
