#pragma once

#include <string>
#include <vector>

namespace zavel::pdf {

// Document information written by the PDF/A finishing step.
struct Metadados {
  std::string titulo;
  std::string autor;
  std::string assunto;
  std::vector<std::string> palavrasChave;
  std::string idioma;
  std::string criador;

  bool operator==(const Metadados&) const = default;
};

}  // namespace zavel::pdf
