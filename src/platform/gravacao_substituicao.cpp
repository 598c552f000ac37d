#include "platform/gravacao_substituicao.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/ficheiros.hpp"

namespace zavel::platform {
namespace {

std::atomic<std::uint64_t> contador_temporarios{1};

// Everything after the temporary exists; the caller removes it when this fails.
Resultado<void> escrever_e_substituir(
    FicheiroAberto ficheiro, const std::function<Resultado<void>(const FicheiroAberto&)>& escrever,
    const std::filesystem::path& temporario, const std::filesystem::path& destino) {
  // The replacement must not widen or narrow who may read the file.
  struct stat anterior {};
  if (::stat(destino.c_str(), &anterior) == 0 && S_ISREG(anterior.st_mode)) {
    (void)::fchmod(ficheiro.descritor(), anterior.st_mode & 07777);
  }
  if (auto escrito = escrever(ficheiro); !escrito) return escrito;
  if (auto sincronizado = sincronizar_ficheiro(ficheiro); !sincronizado) return sincronizado;
  // close can report a write-back failure that fsync did not: the file is then not sound.
  if (auto fechado = fechar_ficheiro(std::move(ficheiro)); !fechado) return fechado;
  return substituir_ficheiro(temporario, destino);
}

}  // namespace

std::filesystem::path caminho_temporario_ao_lado(const std::filesystem::path& destino) {
  std::string nome = destino.native();
  nome += '.';
  nome += std::to_string(::getpid());
  nome += '.';
  nome += std::to_string(contador_temporarios.fetch_add(1));
  nome += ".tmp";
  return nome;
}

Resultado<void> gravar_ficheiro_substituindo(const std::filesystem::path& destino,
                                             std::string_view bytes) {
  return gravar_ficheiro_substituindo(
      destino, [bytes](const FicheiroAberto& ficheiro) { return escrever_tudo(ficheiro, bytes); });
}

Resultado<void> gravar_ficheiro_substituindo(
    const std::filesystem::path& destino,
    const std::function<Resultado<void>(const FicheiroAberto&)>& escrever) {
  // An empty name has no folder to hold a temporary; opening it would fail the same way.
  if (destino.empty()) return erro_do_sistema(ENOENT);
  const auto temporario = caminho_temporario_ao_lado(destino);
  auto ficheiro = criar_ficheiro_exclusivo(temporario);
  if (!ficheiro) return ficheiro.erro_como_valor();
  auto gravado = escrever_e_substituir(std::move(*ficheiro), escrever, temporario, destino);
  // Once moved the temporary has no name left: removing it then fails, harmlessly.
  if (!gravado) (void)remover_ficheiro(temporario);
  return gravado;
}

}  // namespace zavel::platform
