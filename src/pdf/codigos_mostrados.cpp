#include "pdf/codigos_mostrados.hpp"

#include <deque>
#include <exception>
#include <optional>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <string>
#include <vector>

namespace zavel::pdf {
namespace {

struct Conteudo {
  QPDFObjectHandle conteudo;  // a stream or an array of streams
  QPDFObjectHandle recursos;
};

class Coletor : public QPDFObjectHandle::ParserCallbacks {
 public:
  Coletor(CodigosMostrados& codigos, std::deque<Conteudo>& pendentes, std::set<QPDFObjGen>& vistos)
      : codigos_(codigos), pendentes_(pendentes), vistos_(vistos) {}

  void comecar(QPDFObjectHandle recursos) {
    recursos_ = recursos.isDictionary() ? recursos : QPDFObjectHandle::newDictionary();
    fonte_ = {};
    pilha_.clear();
    operandos_.clear();
  }

  void handleObject(QPDFObjectHandle objeto) override {
    if (!objeto.isOperator()) {
      operandos_.push_back(objeto);
      return;
    }
    operador(objeto.getOperatorValue());
    operandos_.clear();
  }
  void handleEOF() override {}

 private:
  // The font a Tf selects: where its codes are kept and how they are split.
  struct FonteAtual {
    std::optional<QPDFObjGen> chave;
    bool dois_bytes = false;
  };

  void operador(const std::string& op) {
    if (op == "q") {
      pilha_.push_back(fonte_);
    } else if (op == "Q") {
      if (!pilha_.empty()) {
        fonte_ = pilha_.back();
        pilha_.pop_back();
      }
    } else if (op == "Tf" && operandos_.size() >= 2 && operandos_[0].isName()) {
      selecionar(recursos_.getKey("/Font").getKey(operandos_[0].getName()));
    } else if ((op == "Tj" || op == "'") && !operandos_.empty()) {
      mostrar(operandos_.back());
    } else if (op == "\"" && operandos_.size() >= 3) {
      mostrar(operandos_[2]);
    } else if (op == "TJ" && !operandos_.empty() && operandos_.back().isArray()) {
      for (auto& item : operandos_.back().aitems()) mostrar(item);
    } else if (op == "Do" && !operandos_.empty() && operandos_[0].isName()) {
      desenhar(recursos_.getKey("/XObject").getKey(operandos_[0].getName()));
    }
  }

  void selecionar(QPDFObjectHandle fonte) {
    fonte_ = {};
    if (!fonte.isDictionary() || !fonte.isIndirect()) return;
    auto subtipo = fonte.getKey("/Subtype");
    if (!subtipo.isNameAndEquals("/Type0")) {
      fonte_.chave = fonte.getObjGen();
      return;
    }
    auto descendentes = fonte.getKey("/DescendantFonts");
    if (!descendentes.isArray() || descendentes.getArrayNItems() < 1) return;
    auto cid = descendentes.getArrayItem(0);
    if (!cid.isIndirect()) return;
    auto cmap = fonte.getKey("/Encoding");
    if (cmap.isNameAndEquals("/Identity-H") || cmap.isNameAndEquals("/Identity-V")) {
      fonte_ = {cid.getObjGen(), true};
    } else {
      codigos_.cmap_desconhecido.insert(cid.getObjGen());
    }
  }

  void mostrar(QPDFObjectHandle texto) {
    if (!fonte_.chave || !texto.isString()) return;
    const std::string bytes = texto.getStringValue();
    auto& codigos = codigos_.por_fonte[*fonte_.chave];
    if (fonte_.dois_bytes) {
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        codigos.insert(static_cast<unsigned char>(bytes[i]) << 8 |
                       static_cast<unsigned char>(bytes[i + 1]));
      }
    } else {
      for (unsigned char c : bytes) codigos.insert(c);
    }
  }

  void desenhar(QPDFObjectHandle xobjeto) {
    if (!xobjeto.isStream() || !xobjeto.getDict().getKey("/Subtype").isNameAndEquals("/Form")) {
      return;
    }
    if (xobjeto.isIndirect() && !vistos_.insert(xobjeto.getObjGen()).second) return;
    auto proprios = xobjeto.getDict().getKey("/Resources");
    pendentes_.push_back({xobjeto, proprios.isDictionary() ? proprios : recursos_});
  }

  CodigosMostrados& codigos_;
  std::deque<Conteudo>& pendentes_;
  std::set<QPDFObjGen>& vistos_;
  QPDFObjectHandle recursos_;
  FonteAtual fonte_;
  std::vector<FonteAtual> pilha_;
  std::vector<QPDFObjectHandle> operandos_;
};

// The normal appearances of the page's annotations, as forms with their own resources.
void aparencias(QPDFObjectHandle pagina, std::deque<Conteudo>& pendentes,
                std::set<QPDFObjGen>& vistos) {
  auto anotacoes = pagina.getKey("/Annots");
  if (!anotacoes.isArray()) return;
  for (auto& anotacao : anotacoes.aitems()) {
    if (!anotacao.isDictionary()) continue;
    auto normal = anotacao.getKey("/AP").getKey("/N");
    std::vector<QPDFObjectHandle> formas;
    if (normal.isStream()) {
      formas.push_back(normal);
    } else if (normal.isDictionary()) {
      for (auto& [estado, forma] : normal.ditems()) formas.push_back(forma);
    }
    for (auto& forma : formas) {
      if (!forma.isStream()) continue;
      if (forma.isIndirect() && !vistos.insert(forma.getObjGen()).second) continue;
      pendentes.push_back({forma, forma.getDict().getKey("/Resources")});
    }
  }
}

}  // namespace

CodigosMostrados codigos_mostrados(QPDF& documento) {
  CodigosMostrados codigos;
  std::deque<Conteudo> pendentes;
  std::set<QPDFObjGen> vistos;
  try {
    for (auto& pagina : QPDFPageDocumentHelper(documento).getAllPages()) {
      pendentes.push_back(
          {pagina.getObjectHandle().getKey("/Contents"), pagina.getAttribute("/Resources", false)});
      aparencias(pagina.getObjectHandle(), pendentes, vistos);
    }
  } catch (const std::exception&) {
    codigos.completo = false;
    return codigos;
  }
  Coletor coletor(codigos, pendentes, vistos);
  while (!pendentes.empty()) {
    Conteudo proximo = pendentes.front();
    pendentes.pop_front();
    coletor.comecar(proximo.recursos);
    try {
      if (proximo.conteudo.isStream() || proximo.conteudo.isArray()) {
        QPDFObjectHandle::parseContentStream(proximo.conteudo, &coletor);
      }
    } catch (const std::exception&) {
      codigos.completo = false;
    }
  }
  return codigos;
}

}  // namespace zavel::pdf
