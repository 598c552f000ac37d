#include "platform/temporarios_vivos.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zavel::platform {
namespace {

// The name still leads to the file behind `ficheiro` (not removed or replaced meanwhile).
bool nome_ainda_e_do_ficheiro(const std::filesystem::path& caminho,
                              const FicheiroAberto& ficheiro) {
  const auto leva = nome_leva_ao_ficheiro(caminho, ficheiro);
  return leva && *leva;
}

bool trancar_sem_esperar(int descritor) {
  while (::flock(descritor, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Gone meanwhile (something else removed it) is no failure: there is nothing left to remove.
Resultado<bool> remover_se_ainda_existe(const std::filesystem::path& caminho) {
  auto removido = remover_ficheiro(caminho);
  if (removido) return true;
  struct stat info {};
  if (::lstat(caminho.c_str(), &info) != 0 && errno == ENOENT) return false;
  return removido.erro_como_valor();
}

}  // namespace

Resultado<bool> nome_leva_ao_ficheiro(const std::filesystem::path& caminho,
                                      const FicheiroAberto& ficheiro) {
  if (auto valido = caminho_utilizavel(caminho); !valido) return valido.erro_como_valor();
  // errno is the failed fstat's or lstat's when an identity is missing.
  const auto aberto = identidade_ficheiro(ficheiro);
  if (!aberto) return erro_do_sistema(errno);
  const auto nomeado = identidade_do_nome(caminho);
  if (!nomeado) return erro_do_sistema(errno);
  return *aberto == *nomeado;
}

Resultado<std::optional<TemporarioVivo>> criar_temporario_vivo(const std::filesystem::path& caminho,
                                                               mode_t modo) {
  auto criado = criar_ficheiro_se_livre(caminho, modo);
  if (!criado) return criado.erro_como_valor();
  if (!*criado) return std::optional<TemporarioVivo>();
  FicheiroAberto ficheiro = std::move(**criado);
  // A clean-up that opened the new file before this lock took it for a dead one and
  // removes it: the name is then no longer ours.
  if (!trancar_sem_esperar(ficheiro.descritor())) {
    if (errno == EWOULDBLOCK) return std::optional<TemporarioVivo>();
    const int codigo = errno;
    (void)remover_ficheiro(caminho);
    return erro_do_sistema(codigo);
  }
  if (!nome_ainda_e_do_ficheiro(caminho, ficheiro)) {
    return std::optional<TemporarioVivo>();
  }
  FicheiroAberto trinco(::fcntl(ficheiro.descritor(), F_DUPFD_CLOEXEC, 0));
  if (trinco.descritor() < 0) {
    const int codigo = errno;
    (void)remover_ficheiro(caminho);
    return erro_do_sistema(codigo);
  }
  return std::optional<TemporarioVivo>(TemporarioVivo{std::move(ficheiro), std::move(trinco)});
}

Resultado<bool> remover_temporario_morto(const std::filesystem::path& caminho) {
  if (auto valido = caminho_utilizavel(caminho); !valido) return valido.erro_como_valor();
  struct stat info {};
  if (::lstat(caminho.c_str(), &info) != 0) {
    if (errno == ENOENT) return false;
    return erro_do_sistema(errno);
  }
  if (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode)) return false;
  if (S_ISREG(info.st_mode)) {
    // O_NOFOLLOW and O_NONBLOCK: whatever took the name since is neither followed nor waited on.
    FicheiroAberto ficheiro(
        ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (ficheiro.descritor() < 0) {
      if (errno == ENOENT || errno == ELOOP) return false;
      return erro_do_sistema(errno);
    }
    if (!trancar_sem_esperar(ficheiro.descritor())) {
      if (errno == EWOULDBLOCK) return false;  // alive: a process is writing it
      return erro_do_sistema(errno);
    }
    // Removed while held, so no writer can take it between the test and the removal.
    if (!nome_ainda_e_do_ficheiro(caminho, ficheiro)) return false;
    return remover_se_ainda_existe(caminho);
  }
  return remover_se_ainda_existe(caminho);
}

}  // namespace zavel::platform
