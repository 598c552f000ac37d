#pragma once

// Small PDFs built in the tests, and the independent command-line readers that check them.

#include <string>
#include <vector>

#include "apoio/ficheiros_teste.hpp"
#include "pdf/base/pdf_de_objetos.hpp"

namespace zavel::teste {

using pdf::pdf_de_objetos;

// A valid document with `paginas` empty A4 pages.
std::string pdf_simples(int paginas = 1);

// Writes bytes to a new file under the test's temporary folder and returns its path.
std::string gravar_temporario(const std::string& bytes, const std::string& nome);

// The value of one "Campo:   valor" line of pdfinfo's output, without the padding.
std::string campo_pdfinfo(const std::string& saida, const std::string& campo);

}  // namespace zavel::teste
