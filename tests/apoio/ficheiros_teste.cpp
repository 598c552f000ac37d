/*
 * Test helpers over the real file system and shell: a temporary folder and a working-directory
 * change, both undone on destruction, whole-file read and write, a file held under an exclusive
 * lock, sorted directory listings, and running a command for its output and exit code, used to
 * check a PDF with qpdf.
 */
#include "apoio/ficheiros_teste.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace zavel::teste {

PastaTemporaria::PastaTemporaria() {
  std::string modelo = (std::filesystem::temp_directory_path() / "zavel-teste-XXXXXX").string();
  // mkdtemp fills the XXXXXX of the writable string in place, so modelo then holds the created
  // folder's path.
  if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
  caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
  // Errors are ignored so the destructor never throws.
  std::error_code ignorado;
  std::filesystem::remove_all(caminho_, ignorado);
}

PastaAtual::PastaAtual(const std::filesystem::path& pasta)
    : anterior_(std::filesystem::current_path()) {
  std::filesystem::current_path(pasta);
}

PastaAtual::~PastaAtual() {
  std::error_code erro;
  std::filesystem::current_path(anterior_, erro);
}

std::string ler_ficheiro(const std::filesystem::path& caminho) {
  std::ifstream entrada(caminho, std::ios::binary);
  if (!entrada) throw std::runtime_error("não abre " + caminho.string());
  std::ostringstream bytes;
  bytes << entrada.rdbuf();
  return bytes.str();
}

void escrever_ficheiro(const std::filesystem::path& caminho, std::string_view bytes) {
  std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
  saida << bytes;
  // Checked after writing, so both a failed open and a failed write throw.
  if (!saida) throw std::runtime_error("não escreve " + caminho.string());
}

FicheiroEmEscrita::FicheiroEmEscrita(const std::filesystem::path& caminho, std::string_view bytes) {
  escrever_ficheiro(caminho, bytes);
  descritor_ = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  // flock locks the open file description, so the lock holds until the destructor closes the
  // descriptor.
  if (descritor_ < 0 || ::flock(descritor_, LOCK_EX) != 0) {
    throw std::runtime_error("não foi possível trancar " + caminho.string());
  }
}

FicheiroEmEscrita::~FicheiroEmEscrita() {
  if (descritor_ >= 0) ::close(descritor_);
}

std::vector<std::string> nomes_em(const std::filesystem::path& pasta) {
  std::vector<std::string> nomes;
  for (const auto& entrada : std::filesystem::directory_iterator(pasta)) {
    nomes.push_back(entrada.path().filename().string());
  }
  // Sorted because directory_iterator order is unspecified, which keeps comparisons stable.
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

SaidaComando executar(const std::string& comando) {
  SaidaComando saida;
  // Standard error is merged into the captured text.
  const std::string completo = comando + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> tubo(::popen(completo.c_str(), "r"), &::pclose);
  if (!tubo) return saida;
  char bloco[4096];
  std::size_t n;
  while ((n = std::fread(bloco, 1, sizeof bloco, tubo.get())) > 0) saida.texto.append(bloco, n);
  // release hands the stream to this single pclose, so the unique_ptr does not close it again; a
  // process that did not exit normally gives -1.
  const int estado = ::pclose(tubo.release());
  saida.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  return saida;
}

std::string problemas_qpdf(const std::filesystem::path& pdf) {
  const auto saida = executar("qpdf --check '" + pdf.string() + "'");
  // Clean needs both exit status 0 and qpdf's no-error line; the empty string means no problems
  // were found.
  const bool limpo =
      saida.codigo == 0 &&
      saida.texto.find("No syntax or stream encoding errors found") != std::string::npos;
  return limpo ? std::string() : saida.texto;
}

}  // namespace zavel::teste
