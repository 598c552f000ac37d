#pragma once

#include <string>

#include "comum/resultado.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::pdf {

// qpdf writes one line feed between a stream's data and `endstream`. When the data itself
// ends in CR (a copied stream, or by chance an object or cross-reference stream the writer
// compressed), a reader takes CR LF for the end-of-line marker and sees the stream one byte
// shorter than its Length. That line feed becomes a CR: a lone CR is an end-of-line marker
// of its own, the data keep their bytes and no offset moves.
//
// For files written by gravar_pdf's writer only (it relies on their layout), inside its
// boundary: qpdf's exception when the written file cannot be read back passes to it.
Resultado<void> terminar_streams_sem_cr(std::string& pdf);
// The same on a file just written and still open for reading and writing.
Resultado<void> terminar_streams_sem_cr(const platform::FicheiroAberto& pdf);

}  // namespace zavel::pdf
