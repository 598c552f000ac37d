/*
 * Collects the character codes shown with each font by feeding a Coletor visitor to
 * percorrer_conteudos. The visitor tracks the current font across q and Q, resolves each Tf
 * against the resources in force, and adds each byte or byte pair of the shown strings under that
 * font's object key. The walk's completeness flag becomes the result's.
 */
#include "pdf/codigos_mostrados.hpp"

#include <optional>
#include <string>
#include <vector>

#include "comum/leitura_bytes.hpp"
#include "pdf/base/percorrer_conteudos.hpp"

namespace zavel::pdf {
namespace {

class Coletor : public VisitanteConteudo {
 public:
  explicit Coletor(CodigosMostrados& codigos) : codigos_(codigos) {}

  // Each content stream starts with no font and an empty save stack, so a Tf in one stream never
  // carries into the next.
  void comecar() override {
    fonte_ = {};
    pilha_.clear();
  }

  void operador(const std::string& op, std::vector<QPDFObjectHandle>& operandos,
                QPDFObjectHandle recursos) override {
    if (op == "q") {
      pilha_.push_back(fonte_);
    } else if (op == "Q") {
      // An unmatched Q is ignored instead of popping an empty stack.
      if (!pilha_.empty()) {
        fonte_ = pilha_.back();
        pilha_.pop_back();
      }
    } else if (op == "Tf" && operandos.size() >= 2 && operandos[0].isName()) {
      selecionar(recursos.getKey("/Font").getKey(operandos[0].getName()));
    } else if ((op == "Tj" || op == "'") && !operandos.empty()) {
      mostrar(operandos.back());
    } else if (op == "\"" && operandos.size() >= 3) {
      mostrar(operandos[2]);
    } else if (op == "TJ" && !operandos.empty() && operandos.back().isArray()) {
      for (auto& item : operandos.back().aitems()) mostrar(item);
    }
  }

 private:
  // The font a Tf selects: where its codes are kept and how they are split.
  struct FonteAtual {
    std::optional<QPDFObjGen> chave;
    bool dois_bytes = false;
  };

  void selecionar(QPDFObjectHandle fonte) {
    fonte_ = {};
    // Only an indirect font has an object id to key by; a direct font dictionary leaves no font
    // selected, so its text is not recorded.
    if (!fonte.isDictionary() || !fonte.isIndirect()) return;
    if (!fonte.getKey("/Subtype").isNameAndEquals("/Type0")) {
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
      // Under any other CMap the descendant is marked as unknown, and no font stays selected, so
      // its strings add no codes.
      codigos_.cmap_desconhecido.insert(cid.getObjGen());
    }
  }

  void mostrar(QPDFObjectHandle texto) {
    if (!fonte_.chave || !texto.isString()) return;
    const std::string bytes = texto.getStringValue();
    auto& codigos = codigos_.por_fonte[*fonte_.chave];
    if (fonte_.dois_bytes) {
      // Two bytes a code; an odd last byte shows nothing.
      for (std::size_t i = 0; auto codigo = ler_u16(bytes, i); i += 2) codigos.insert(*codigo);
    } else {
      for (unsigned char c : bytes) codigos.insert(c);
    }
  }

  CodigosMostrados& codigos_;
  FonteAtual fonte_;
  std::vector<FonteAtual> pilha_;
};

}  // namespace

CodigosMostrados codigos_mostrados(QPDF& documento) {
  CodigosMostrados codigos;
  Coletor coletor(codigos);
  codigos.completo = percorrer_conteudos(documento, coletor);
  return codigos;
}

}  // namespace zavel::pdf
