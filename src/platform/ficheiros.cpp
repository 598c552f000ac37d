#include "platform/ficheiros.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace zavel::platform {
namespace {

std::atomic<GanchoFicheiros> gancho_atual{nullptr};

// errno set by the injected fault, or 0 when the real call should run.
int falha_injetada(OperacaoFicheiro operacao) {
  const GanchoFicheiros gancho = gancho_atual.load();
  return gancho ? gancho(operacao) : 0;
}

// Large enough that the system call cost is negligible, small enough to let a fault
// injected between two writes leave a partial file.
constexpr std::size_t kBlocoEscrita = std::size_t{1} << 20;

}  // namespace

// strerror is not thread-safe and saves run side by side: use the reentrant GNU form.
Erro erro_do_sistema(int codigo) {
  char espaco[256];
  return falha(::strerror_r(codigo, espaco, sizeof espaco));
}

Resultado<void> caminho_utilizavel(const std::filesystem::path& caminho) {
  // The system reads a path up to its first NUL: such a path would name another file.
  if (caminho.native().find('\0') != std::string::npos) return erro_do_sistema(EINVAL);
  return {};
}

namespace {

struct FicheiroRegular {
  FicheiroAberto ficheiro;
  std::size_t tamanho;  // when it was opened
  mode_t permissoes;    // its permission bits
};

Resultado<FicheiroRegular> abrir_ficheiro_regular(const std::filesystem::path& caminho) {
  if (auto valido = caminho_utilizavel(caminho); !valido) return valido.erro_como_valor();
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  FicheiroAberto ficheiro(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (ficheiro.descritor() < 0) return erro_do_sistema(errno);
  struct stat info {};
  if (::fstat(ficheiro.descritor(), &info) != 0) return erro_do_sistema(errno);
  if (S_ISDIR(info.st_mode)) return erro_do_sistema(EISDIR);
  if (!S_ISREG(info.st_mode)) return erro_do_sistema(EINVAL);
  return FicheiroRegular{std::move(ficheiro), static_cast<std::size_t>(info.st_size),
                         static_cast<mode_t>(info.st_mode & 07777)};
}

// Reads from the current position until `quantos` bytes are in `destino` or the file ends;
// how many were read.
Resultado<std::size_t> ler_para(const FicheiroAberto& ficheiro, char* destino,
                                std::size_t quantos) {
  std::size_t total = 0;
  while (total < quantos) {
    ssize_t n = -1;
    if (int e = falha_injetada(OperacaoFicheiro::ler)) {
      errno = e;
    } else {
      n = ::read(ficheiro.descritor(), destino + total, quantos - total);
    }
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return erro_do_sistema(errno);
    }
    total += static_cast<std::size_t>(n);
  }
  return total;
}

// Appends the rest of the file to `conteudo`.
Resultado<void> ler_ate_ao_fim(const FicheiroAberto& ficheiro, std::string& conteudo) {
  char bloco[1 << 16];
  for (;;) {
    auto n = ler_para(ficheiro, bloco, sizeof bloco);
    if (!n) return n.erro_como_valor();
    conteudo.append(bloco, *n);
    if (*n < sizeof bloco) return {};
  }
}

}  // namespace

Resultado<std::string> ler_ficheiro_inteiro(const std::filesystem::path& caminho) {
  auto aberto = abrir_ficheiro_regular(caminho);
  if (!aberto) return aberto.erro_como_valor();
  std::string conteudo;
  conteudo.reserve(aberto->tamanho);
  if (auto r = ler_ate_ao_fim(aberto->ficheiro, conteudo); !r) return r.erro_como_valor();
  return conteudo;
}

Resultado<MemoriaPartilhada> ler_ficheiro_para_memoria(const std::filesystem::path& caminho) {
  auto aberto = abrir_ficheiro_regular(caminho);
  if (!aberto) return aberto.erro_como_valor();
  const FicheiroAberto& ficheiro = aberto->ficheiro;
  const std::size_t tamanho = aberto->tamanho;
  auto bloco = MemoriaPartilhada::criar(tamanho);
  if (!bloco) return bloco.erro_como_valor();
  auto lidos = ler_para(ficheiro, bloco->dados(), tamanho);
  if (!lidos) return lidos.erro_como_valor();
  char a_mais = 0;
  auto depois = ler_para(ficheiro, &a_mais, 1);
  if (!depois) return depois.erro_como_valor();
  if (*lidos == tamanho && *depois == 0) return std::move(bloco).valor();

  // The file changed size while it was read (or its size says nothing, as in /proc): the
  // answer is what a reader to its end sees, as ler_ficheiro_inteiro answers, in a block of
  // that size.
  std::string conteudo(bloco->vista().substr(0, *lidos));
  conteudo.append(&a_mais, *depois);
  if (auto r = ler_ate_ao_fim(ficheiro, conteudo); !r) return r.erro_como_valor();
  auto certo = MemoriaPartilhada::criar(conteudo.size());
  if (!certo) return certo.erro_como_valor();
  if (!conteudo.empty()) std::memcpy(certo->dados(), conteudo.data(), conteudo.size());
  return certo;
}

Resultado<void> copiar_para_ficheiro_novo(const std::filesystem::path& origem,
                                          const std::filesystem::path& destino) {
  if (auto valido = caminho_utilizavel(destino); !valido) return valido;
  auto aberto = abrir_ficheiro_regular(origem);
  if (!aberto) return aberto.erro_como_valor();
  // What has the name goes first (a link: the link itself), and the new file is created
  // exclusively, so no write ever goes through a name to another file.
  struct stat antigo {};
  if (::lstat(destino.c_str(), &antigo) == 0) {
    if (S_ISDIR(antigo.st_mode)) return erro_do_sistema(EISDIR);
    if (auto r = remover_ficheiro(destino); !r) return r;
  } else if (errno != ENOENT) {
    return erro_do_sistema(errno);
  }
  auto criado = criar_ficheiro_exclusivo(destino);
  if (!criado) return criado.erro_como_valor();
  Resultado<void> copiado{};
  for (;;) {
    auto pedaco = ler_ate(aberto->ficheiro, std::size_t{1} << 20);
    if (!pedaco) {
      copiado = pedaco.erro_como_valor();
      break;
    }
    if (pedaco->empty()) break;
    copiado = escrever_tudo(*criado, *pedaco);
    if (!copiado) break;
  }
  if (copiado && ::fchmod(criado->descritor(), aberto->permissoes) != 0) {
    copiado = erro_do_sistema(errno);
  }
  if (copiado) copiado = fechar_ficheiro(std::move(*criado));
  if (!copiado) (void)remover_ficheiro(destino);
  return copiado;
}

Resultado<FicheiroAberto> abrir_ficheiro_existente(const std::filesystem::path& caminho) {
  FicheiroAberto ficheiro(::open(caminho.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (ficheiro.descritor() < 0) return erro_do_sistema(errno);
  return ficheiro;
}

std::filesystem::path caminho_do_descritor(const FicheiroAberto& ficheiro) {
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(ficheiro.descritor());
}

Resultado<std::string> ler_ate(const FicheiroAberto& ficheiro, std::size_t quantos) {
  std::string lidos(quantos, '\0');
  auto total = ler_para(ficheiro, lidos.data(), quantos);
  if (!total) return total.erro_como_valor();
  lidos.resize(*total);
  return lidos;
}

Resultado<FicheiroAberto> criar_ficheiro_exclusivo(const std::filesystem::path& caminho) {
  auto criado = criar_ficheiro_se_livre(caminho);
  if (!criado) return criado.erro_como_valor();
  if (!*criado) return erro_do_sistema(EEXIST);
  return std::move(**criado);
}

Resultado<std::optional<FicheiroAberto>> criar_ficheiro_se_livre(
    const std::filesystem::path& caminho, mode_t modo) {
  if (auto valido = caminho_utilizavel(caminho); !valido) return valido.erro_como_valor();
  int fd = -1;
  if (int e = falha_injetada(OperacaoFicheiro::criar)) {
    errno = e;
  } else {
    fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
  }
  if (fd >= 0) return std::optional<FicheiroAberto>(FicheiroAberto(fd));
  if (errno == EEXIST) return std::optional<FicheiroAberto>();
  return erro_do_sistema(errno);
}

Resultado<FicheiroAberto> abrir_ficheiro_para_escrita(const std::filesystem::path& caminho) {
  if (int e = falha_injetada(OperacaoFicheiro::criar)) return erro_do_sistema(e);
  const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return erro_do_sistema(errno);
  return FicheiroAberto(fd);
}

Resultado<void> escrever_tudo(const FicheiroAberto& ficheiro, std::string_view bytes) {
  while (!bytes.empty()) {
    if (int e = falha_injetada(OperacaoFicheiro::escrever)) return erro_do_sistema(e);
    const auto bloco = std::min(bytes.size(), kBlocoEscrita);
    const ssize_t escritos = ::write(ficheiro.descritor(), bytes.data(), bloco);
    if (escritos < 0) {
      if (errno == EINTR) continue;
      return erro_do_sistema(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(escritos));
  }
  return {};
}

Resultado<void> sincronizar_ficheiro(const FicheiroAberto& ficheiro) {
  if (int e = falha_injetada(OperacaoFicheiro::sincronizar)) return erro_do_sistema(e);
  if (::fsync(ficheiro.descritor()) != 0) return erro_do_sistema(errno);
  return {};
}

Resultado<void> fechar_ficheiro(FicheiroAberto ficheiro) {
  if (int e = falha_injetada(OperacaoFicheiro::fechar)) return erro_do_sistema(e);
  // On Linux the descriptor is released even when close reports an error: never retry.
  if (::close(ficheiro.largar()) != 0) return erro_do_sistema(errno);
  return {};
}

Resultado<void> substituir_ficheiro(const std::filesystem::path& origem,
                                    const std::filesystem::path& destino) {
  for (const auto* caminho : {&origem, &destino}) {
    if (auto valido = caminho_utilizavel(*caminho); !valido) return valido;
  }
  if (int e = falha_injetada(OperacaoFicheiro::renomear)) return erro_do_sistema(e);
  // rename(2) looks only at the folder's permissions: a file that nobody may write says
  // "do not overwrite", so it is kept (the mode bits, not access(), which root always passes).
  struct stat atual {};
  if (::stat(destino.c_str(), &atual) == 0 && S_ISREG(atual.st_mode) &&
      (atual.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return erro_do_sistema(EACCES);
  }
  if (::rename(origem.c_str(), destino.c_str()) != 0) return erro_do_sistema(errno);
  // The new name is only durable once the folder that holds it is on disk.
  return sincronizar_pasta(destino.parent_path());
}

Resultado<void> sincronizar_pasta(const std::filesystem::path& pasta) {
  if (auto valido = caminho_utilizavel(pasta); !valido) return valido.erro_como_valor();
  if (int e = falha_injetada(OperacaoFicheiro::sincronizar_pasta)) return erro_do_sistema(e);
  const char* nome = pasta.empty() ? "." : pasta.c_str();
  FicheiroAberto ficheiro(::open(nome, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (ficheiro.descritor() < 0) return erro_do_sistema(errno);
  if (::fsync(ficheiro.descritor()) != 0) return erro_do_sistema(errno);
  return {};
}

Resultado<void> remover_ficheiro(const std::filesystem::path& caminho) {
  if (auto valido = caminho_utilizavel(caminho); !valido) return valido.erro_como_valor();
  if (int e = falha_injetada(OperacaoFicheiro::remover)) return erro_do_sistema(e);
  if (::unlink(caminho.c_str()) != 0) return erro_do_sistema(errno);
  return {};
}

namespace {

IdentidadeFicheiro identidade(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<IdentidadeFicheiro> identidade_ficheiro(const std::filesystem::path& caminho) {
  struct stat info {};
  if (!caminho_utilizavel(caminho) || ::stat(caminho.c_str(), &info) != 0) return std::nullopt;
  return identidade(info);
}

std::optional<IdentidadeFicheiro> identidade_do_nome(const std::filesystem::path& caminho) {
  struct stat info {};
  if (!caminho_utilizavel(caminho) || ::lstat(caminho.c_str(), &info) != 0) return std::nullopt;
  return identidade(info);
}

std::optional<IdentidadeFicheiro> identidade_ficheiro(const FicheiroAberto& ficheiro) {
  struct stat info {};
  if (::fstat(ficheiro.descritor(), &info) != 0) return std::nullopt;
  return identidade(info);
}

Resultado<void> criar_pastas(const std::filesystem::path& pasta) {
  if (auto valido = caminho_utilizavel(pasta); !valido) return valido;
  std::error_code erro;
  std::filesystem::create_directories(pasta, erro);
  if (erro) return falha(erro.message());
  return {};
}

void definir_gancho_ficheiros(GanchoFicheiros gancho) {
  gancho_atual.store(gancho);
}

}  // namespace zavel::platform
