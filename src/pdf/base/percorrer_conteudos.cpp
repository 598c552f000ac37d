#include "pdf/base/percorrer_conteudos.hpp"

#include <deque>
#include <exception>
#include <optional>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <set>
#include <string>

#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/leitura_objetos.hpp"

namespace zavel::pdf {
namespace {

// A content stream decoded past this is not read: real pages stay far below it, and a
// hostile stream that inflates to gigabytes would cost that much memory and time.
constexpr std::size_t kLimiteConteudo = 64u << 20;

// The decoded bytes of a content stream or of an array of them (parts joined by a line
// break); nothing when one part cannot be decoded or the whole passes the limit.
std::optional<std::string> descodificar(QPDFObjectHandle conteudo) {
  std::vector<QPDFObjectHandle> partes;
  if (conteudo.isStream()) {
    partes.push_back(conteudo);
  } else if (conteudo.isArray()) {
    for (auto& parte : conteudo.aitems()) {
      if (parte.isStream()) partes.push_back(parte);
    }
  }
  std::string bytes;
  for (auto& parte : partes) {
    if (!acrescentar_dados_stream(parte, bytes, kLimiteConteudo)) return std::nullopt;
    if (bytes.size() >= kLimiteConteudo) return std::nullopt;
    bytes += '\n';
  }
  return bytes;
}

struct Conteudo {
  QPDFObjectHandle conteudo;  // a stream or an array of streams
  QPDFObjectHandle recursos;
};

QPDFObjectHandle dicionario_ou_vazio(QPDFObjectHandle recursos) {
  return recursos.isDictionary() ? recursos : QPDFObjectHandle::newDictionary();
}

// A form about to be walked: its group, declared with the resources it draws with.
void anunciar_grupo(VisitanteConteudo& visitante, QPDFObjectHandle forma,
                    QPDFObjectHandle recursos) {
  auto grupo = forma.getDict().getKey("/Group");
  if (grupo.isDictionary()) visitante.grupo(grupo, dicionario_ou_vazio(recursos));
}

class Analisador : public QPDFObjectHandle::ParserCallbacks {
 public:
  Analisador(VisitanteConteudo& visitante, std::deque<Conteudo>& pendentes,
             std::set<QPDFObjGen>& vistos)
      : visitante_(visitante), pendentes_(pendentes), vistos_(vistos) {}

  void comecar(QPDFObjectHandle recursos) {
    recursos_ = dicionario_ou_vazio(recursos);
    operandos_.clear();
    visitante_.comecar();
  }

  void handleObject(QPDFObjectHandle objeto) override {
    if (!objeto.isOperator()) {
      operandos_.push_back(objeto);
      return;
    }
    const std::string op = objeto.getOperatorValue();
    if (op == "Do" && !operandos_.empty() && operandos_[0].isName()) {
      desenhar(recursos_.getKey("/XObject").getKey(operandos_[0].getName()));
    } else if (op == "gs" && !operandos_.empty() && operandos_[0].isName()) {
      mascara(recursos_.getKey("/ExtGState").getKey(operandos_[0].getName()));
    } else if ((op == "scn" || op == "SCN") && !operandos_.empty() && operandos_.back().isName()) {
      ladrilho(recursos_.getKey("/Pattern").getKey(operandos_.back().getName()));
    }
    visitante_.operador(op, operandos_, recursos_);
    operandos_.clear();
  }
  void handleEOF() override {}

 private:
  void desenhar(QPDFObjectHandle xobjeto) {
    if (!xobjeto.isStream()) return;
    if (xobjeto.isIndirect() && !vistos_.insert(xobjeto.getObjGen()).second) return;
    visitante_.xobjeto(xobjeto);
    if (xobjeto.getDict().getKey("/Subtype").isNameAndEquals("/Form")) percorrer_forma(xobjeto);
  }

  // The group of a soft mask that a graphics state sets: a form the mask is drawn from.
  void mascara(QPDFObjectHandle estado) {
    if (!estado.isDictionary()) return;
    auto suave = estado.getKey("/SMask");
    if (!suave.isDictionary()) return;
    auto forma = suave.getKey("/G");
    if (!forma.isStream()) return;
    if (forma.isIndirect() && !vistos_.insert(forma.getObjGen()).second) return;
    percorrer_forma(forma);
  }

  // A tiling pattern: a content stream of its own, painted wherever the pattern fills.
  void ladrilho(QPDFObjectHandle padrao) {
    if (!padrao.isStream()) return;
    auto tipo = padrao.getDict().getKey("/PatternType");
    if (!tipo.isInteger() || tipo.getIntValue() != 1) return;
    if (padrao.isIndirect() && !vistos_.insert(padrao.getObjGen()).second) return;
    percorrer_forma(padrao);
  }

  // A form (or a tiling pattern) is walked with its own resources, or those in force where
  // it is used.
  void percorrer_forma(QPDFObjectHandle forma) {
    auto proprios = forma.getDict().getKey("/Resources");
    auto recursos = proprios.isDictionary() ? proprios : recursos_;
    anunciar_grupo(visitante_, forma, recursos);
    pendentes_.push_back({forma, recursos});
  }

  VisitanteConteudo& visitante_;
  std::deque<Conteudo>& pendentes_;
  std::set<QPDFObjGen>& vistos_;
  QPDFObjectHandle recursos_;
  std::vector<QPDFObjectHandle> operandos_;
};

// The appearances of the page's annotations (normal, rollover and down, each a form or a
// dictionary of forms by state), as forms with their own resources; one without draws with
// the page's, as a form without resources does (and as viewers and PDF/A checkers read it).
void aparencias(QPDFObjectHandle pagina, QPDFObjectHandle recursos_pagina,
                VisitanteConteudo& visitante, std::deque<Conteudo>& pendentes,
                std::set<QPDFObjGen>& vistos) {
  auto anotacoes = pagina.getKey("/Annots");
  if (!anotacoes.isArray()) return;
  for (auto& anotacao : anotacoes.aitems()) {
    if (!anotacao.isDictionary()) continue;
    auto aparencia = anotacao.getKey("/AP");
    if (!aparencia.isDictionary()) continue;
    std::vector<QPDFObjectHandle> formas;
    for (auto& [tipo, entrada] : aparencia.ditems()) {
      if (entrada.isStream()) {
        formas.push_back(entrada);
      } else if (entrada.isDictionary()) {
        for (auto& [estado, forma] : entrada.ditems()) formas.push_back(forma);
      }
    }
    for (auto& forma : formas) {
      if (!forma.isStream()) continue;
      if (forma.isIndirect() && !vistos.insert(forma.getObjGen()).second) continue;
      auto proprios = forma.getDict().getKey("/Resources");
      auto recursos = proprios.isDictionary() ? proprios : recursos_pagina;
      anunciar_grupo(visitante, forma, recursos);
      pendentes.push_back({forma, recursos});
    }
  }
}

}  // namespace

bool percorrer_conteudos(QPDF& documento, VisitanteConteudo& visitante) {
  std::deque<Conteudo> pendentes;
  std::set<QPDFObjGen> vistos;
  try {
    // qpdf lists pages recursively: a hostile tree would overflow the stack.
    if (excesso_arvore_paginas(documento)) return false;
    for (auto& pagina : QPDFPageDocumentHelper(documento).getAllPages()) {
      auto recursos = dicionario_ou_vazio(pagina.getAttribute("/Resources", false));
      auto grupo = pagina.getObjectHandle().getKey("/Group");
      if (grupo.isDictionary()) visitante.grupo(grupo, recursos);
      pendentes.push_back({pagina.getObjectHandle().getKey("/Contents"), recursos});
      aparencias(pagina.getObjectHandle(), recursos, visitante, pendentes, vistos);
    }
  } catch (const std::exception&) {
    // A damaged page tree: the walk answers that it saw nothing whole, it does not fail.
    return false;
  }
  bool completo = true;
  // The decoded, bounded bytes are parsed from a stream of a document of their own.
  auto avulso = novo_qpdf_vazio();
  Analisador analisador(visitante, pendentes, vistos);
  while (!pendentes.empty()) {
    Conteudo proximo = pendentes.front();
    pendentes.pop_front();
    analisador.comecar(proximo.recursos);
    try {
      auto bytes = descodificar(proximo.conteudo);
      if (!bytes) {
        completo = false;
        continue;
      }
      QPDFObjectHandle::parseContentStream(avulso->newStream(std::move(*bytes)), &analisador);
    } catch (const std::exception&) {
      // One damaged stream: the others are still walked, and the answer says it was partial.
      completo = false;
    }
  }
  return completo;
}

}  // namespace zavel::pdf
