#include "platform/pasta_privada.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zavel::platform {

Resultado<void> preparar_pasta_privada(const std::filesystem::path& pasta) {
  if (auto valido = caminho_utilizavel(pasta); !valido) return valido;
  if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST) return erro_do_sistema(errno);
  // lstat: a link to a good folder is refused as well, since whoever made the link can point
  // it elsewhere later.
  struct stat info {};
  if (::lstat(pasta.c_str(), &info) != 0) return erro_do_sistema(errno);
  if (S_ISLNK(info.st_mode)) return erro_do_sistema(ELOOP);
  if (!S_ISDIR(info.st_mode)) return erro_do_sistema(ENOTDIR);
  if (info.st_uid != ::geteuid()) return erro_do_sistema(EPERM);
  if ((info.st_mode & 07777) != 0700) return erro_do_sistema(EACCES);
  return {};
}

Resultado<FicheiroAberto> abrir_ficheiro_sem_ligacao(const std::filesystem::path& caminho) {
  if (auto valido = caminho_utilizavel(caminho); !valido) return valido.erro_como_valor();
  FicheiroAberto ficheiro(
      ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (ficheiro.descritor() < 0) return erro_do_sistema(errno);
  return ficheiro;
}

}  // namespace zavel::platform
