#include "pdf_export/estado_conteudo.hpp"

#include <exception>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <set>
#include <string>

namespace zavel::pdf_export {
namespace {

// Operators that change no state a later drawing sees. Text positioning and the font last
// only to the end of the text object or are set anew by any later text; " sets spacing.
const std::set<std::string, std::less<>> kSemEstado = {
    "BT", "ET", "Td", "TD", "Tm", "T*", "Tj", "TJ",  "'",   "Tf",  "m",  "l",
    "c",  "v",  "y",  "h",  "re", "S",  "s",  "f",   "F",   "f*",  "B",  "B*",
    "b",  "b*", "n",  "Do", "sh", "MP", "DP", "BMC", "BDC", "EMC", "BX", "EX"};

}  // namespace

bool deixa_estado_inicial(std::string_view desenho) {
  try {
    std::string copia(desenho);
    Buffer buffer(reinterpret_cast<unsigned char*>(copia.data()), copia.size());
    auto fonte = std::make_shared<BufferInputSource>("desenho", &buffer);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    int guardados = 0;
    bool em_texto = false;
    for (;;) {
      const auto token = tokenizer.readToken(fonte, "desenho", true);
      const auto tipo = token.getType();
      if (tipo == QPDFTokenizer::tt_eof) return guardados == 0 && !em_texto;
      if (tipo == QPDFTokenizer::tt_bad) return false;
      if (tipo != QPDFTokenizer::tt_word) continue;
      const auto& op = token.getValue();
      if (op == "q") {
        ++guardados;
      } else if (op == "Q") {
        if (--guardados < 0) return false;
      } else if (guardados > 0) {
        // Restored by its Q, but an inline image's data would be read as tokens.
        if (op == "BI") return false;
      } else if (!kSemEstado.contains(op)) {
        return false;
      } else if (op == "BT") {
        em_texto = true;
      } else if (op == "ET") {
        em_texto = false;
      }
    }
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zavel::pdf_export
