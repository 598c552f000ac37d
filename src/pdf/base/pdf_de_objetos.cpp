/*
 * Builds a PDF text from object bodies numbered from 1, recording each object's byte offset as it
 * is appended and then writing the cross-reference table and trailer from those offsets.
 */
#include "pdf/base/pdf_de_objetos.hpp"

#include <cstdio>

namespace zavel::pdf {

std::string pdf_de_objetos(const std::vector<std::string>& objetos, const std::string& trailer) {
  std::string pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> posicoes;
  for (std::size_t i = 0; i < objetos.size(); ++i) {
    // The offset is taken before appending, so it points at the object's "n 0 obj" line.
    posicoes.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
  for (auto p : posicoes) {
    char linha[32];
    // Each entry is exactly 20 bytes: a ten-digit offset, a space, generation 00000, a space, "n",
    // a space and a newline.
    std::snprintf(linha, sizeof linha, "%010zu 00000 n \n", p);
    pdf += linha;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) + " " + trailer +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace zavel::pdf
