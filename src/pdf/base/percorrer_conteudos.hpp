#pragma once

// Walks every content stream the pages draw: the pages' own, the forms they draw, the groups
// of the soft masks their graphics states set, the tiling patterns they fill with (each of
// these once) and the appearances of their annotations (every state), handing each operator
// with its operands and the resources in force to a visitor, and each transparency group the
// pages and forms declare. A form or an appearance without resources of its own draws with
// those of what draws it (the page, for an appearance).

#include <string>
#include <vector>

#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

class VisitanteConteudo {
 public:
  virtual ~VisitanteConteudo() = default;
  // A new content stream starts.
  virtual void comecar() {}
  virtual void operador(const std::string& op, std::vector<QPDFObjectHandle>& operandos,
                        QPDFObjectHandle recursos) = 0;
  // An image XObject or form the content draws with Do (forms are also walked).
  virtual void xobjeto(QPDFObjectHandle) {}
  // The `Group` of a page, of a form drawn, of a soft mask or of an appearance, with the
  // resources in force where it is declared.
  virtual void grupo(QPDFObjectHandle /*grupo*/, QPDFObjectHandle /*recursos*/) {}
};

// False when a content stream or the page tree could not be read (what was read was visited).
bool percorrer_conteudos(QPDF& documento, VisitanteConteudo& visitante);

}  // namespace zavel::pdf
