/*
 * Gives each fuzz target a subfolder of one per-process temporary folder and writes inputs there.
 * After each run it checks that the folder holds exactly the inputs plus, on success, one output
 * that loads as a PDF; that output is then deleted for the next run.
 */
#include "alvos/pasta_privada.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "alvos/alvos.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::fuzz {
namespace {

namespace fs = std::filesystem;

class PastaPrivada {
 public:
  PastaPrivada() {
    std::string modelo = (fs::temp_directory_path() / "zavel-fuzz-XXXXXX").string();
    // mkdtemp rewrites XXXXXX in the buffer, so modelo holds the real path only after success.
    if (mkdtemp(modelo.data()) == nullptr) falhar("pasta temporária");
    caminho_ = modelo;
  }
  ~PastaPrivada() {
    std::error_code erro;
    fs::remove_all(caminho_, erro);
  }
  PastaPrivada(const PastaPrivada&) = delete;
  PastaPrivada& operator=(const PastaPrivada&) = delete;
  const fs::path& caminho() const { return caminho_; }

 private:
  fs::path caminho_;
};

}  // namespace

fs::path pasta_privada(std::string_view alvo) {
  // Made on first call; removed at normal exit, not after an abort.
  static const PastaPrivada raiz;
  fs::path pasta = raiz.caminho() / alvo;
  std::error_code erro;
  // An existing folder is no error, so a target's later calls reuse it.
  fs::create_directory(pasta, erro);
  if (erro) falhar("pasta temporária");
  return pasta;
}

void escrever_ficheiro(const fs::path& caminho, std::string_view dados) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f.write(dados.data(), static_cast<std::streamsize>(dados.size()));
  if (!f) falhar("escrita de uma entrada");
}

std::optional<pdf::DocumentoPdf> conferir_pasta(const fs::path& pasta, std::set<fs::path> entradas,
                                                const fs::path& saida, bool sucesso) {
  if (sucesso) entradas.insert(saida);
  std::set<fs::path> encontrados;
  // Entries come back as pasta / name, so entradas must be built on this same pasta.
  for (const auto& entrada : fs::directory_iterator(pasta)) encontrados.insert(entrada.path());
  if (encontrados != entradas) falhar("ficheiros da pasta de saída");
  if (!sucesso) return std::nullopt;
  auto lido_do_disco = platform::ler_ficheiro_inteiro(saida);
  if (!lido_do_disco) falhar("a saída não se lê");
  std::string bytes = std::move(lido_do_disco).valor();
  fs::remove(saida);
  if (bytes.rfind("%PDF", 0) != 0) falhar("a saída não começa por %PDF");
  auto lido = pdf::carregar_pdf_de_bytes(std::move(bytes), "saida");
  if (!lido) falhar("a saída não se relê");
  return std::move(lido).valor();
}

}  // namespace zavel::fuzz
