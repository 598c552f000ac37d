#pragma once

// Small file helpers for tests: a scratch folder, a changed working folder, whole-file reads
// and writes, and running an independent tool (qpdf, poppler) on what the program wrote.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zavel::teste {

// A new empty folder under the system's temporary folder, removed with all it holds.
class PastaTemporaria {
 public:
  PastaTemporaria();
  ~PastaTemporaria();
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const std::filesystem::path& caminho() const { return caminho_; }
  std::filesystem::path operator/(std::string_view nome) const { return caminho_ / nome; }

 private:
  std::filesystem::path caminho_;
};

// Runs with the working folder changed, and goes back when it ends.
class PastaAtual {
 public:
  explicit PastaAtual(const std::filesystem::path& pasta);
  ~PastaAtual();
  PastaAtual(const PastaAtual&) = delete;
  PastaAtual& operator=(const PastaAtual&) = delete;

 private:
  std::filesystem::path anterior_;
};

std::string ler_ficheiro(const std::filesystem::path& caminho);
void escrever_ficheiro(const std::filesystem::path& caminho, std::string_view bytes);

// Names of the folder's entries, sorted.
std::vector<std::string> nomes_em(const std::filesystem::path& pasta);

// A file written with `bytes` and held under an exclusive lock (flock) while the object lives,
// as a save in some process holds the temporary it is writing.
class FicheiroEmEscrita {
 public:
  FicheiroEmEscrita(const std::filesystem::path& caminho, std::string_view bytes);
  ~FicheiroEmEscrita();
  FicheiroEmEscrita(const FicheiroEmEscrita&) = delete;
  FicheiroEmEscrita& operator=(const FicheiroEmEscrita&) = delete;

 private:
  int descritor_ = -1;
};

struct SaidaComando {
  int codigo = -1;
  std::string texto;  // standard output and standard error together
};
SaidaComando executar(const std::string& comando);

// `qpdf --check` on the file: its output when it found a problem, empty when clean.
std::string problemas_qpdf(const std::filesystem::path& pdf);

}  // namespace zavel::teste
