/*
 * Owns memory files made by memfd_create and their shared mappings, and seals them for other
 * processes. `criar` makes the file through `criar_memoria` and maps it writable; its owner fills
 * it, may freeze the size with `fixar_tamanho`, then calls `selar`, which unmaps, seals the
 * contents and maps again read-only. `abrir_recebida` accepts a descriptor only when its size is
 * already sealed and maps it read-only. A `MemoriaPartilhada` owns both its descriptor and its
 * mapping and releases both in `libertar`. The free functions work on descriptors alone with
 * pwrite and pread, retrying on EINTR.
 */
#include "platform/memoria_partilhada.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace zavel::platform {
namespace {

// The two seals that freeze the size: a received block needs both, and `fixar_tamanho_memoria`
// adds both together.
constexpr int kSelosTamanho = F_SEAL_SHRINK | F_SEAL_GROW;

Erro erro_sistema(const char* passo, int codigo) {
  return falha(std::string(passo) + ": " + std::strerror(codigo));
}

Resultado<char*> mapear(int descritor, std::size_t tamanho, int protecao, int extra = 0) {
  // mmap refuses a length of 0, so an empty block gets a null pointer instead, which `libertar`
  // then skips.
  if (tamanho == 0) return static_cast<char*>(nullptr);
  void* dados = mmap(nullptr, tamanho, protecao, MAP_SHARED | extra, descritor, 0);
  if (dados == MAP_FAILED) return erro_sistema("mmap", errno);
  return static_cast<char*>(dados);
}

}  // namespace

Resultado<MemoriaPartilhada> MemoriaPartilhada::criar(std::size_t tamanho) {
  auto descritor = criar_memoria(tamanho);
  if (!descritor) return descritor.erro_como_valor();
  // A new block is written whole at once: its pages are made in one go, not one fault each.
  auto dados = mapear(*descritor, tamanho, PROT_READ | PROT_WRITE, MAP_POPULATE);
  if (!dados) {
    // The descriptor is not owned by an object yet, so it is closed here by hand.
    close(*descritor);
    return dados.erro_como_valor();
  }
  return MemoriaPartilhada(*descritor, *dados, tamanho);
}

Resultado<MemoriaPartilhada> MemoriaPartilhada::abrir_recebida(int descritor) {
  // F_GET_SEALS fails on a file that cannot be sealed, so a descriptor that is not a memory file
  // ends in the first branch.
  const int selos = fcntl(descritor, F_GET_SEALS);
  Erro erro{};
  if (selos < 0) {
    erro = erro_sistema("F_GET_SEALS", errno);
  } else if ((selos & kSelosTamanho) != kSelosTamanho) {
    erro = erro_sistema("F_GET_SEALS", EPERM);
  } else if (auto tamanho = tamanho_memoria(descritor); !tamanho) {
    erro = tamanho.erro_como_valor();
  } else if (auto dados = mapear(descritor, *tamanho, PROT_READ); !dados) {
    erro = dados.erro_como_valor();
  } else {
    return MemoriaPartilhada(descritor, *dados, *tamanho);
  }
  // Every failing branch reaches this close, so the received descriptor is used up on failure too.
  close(descritor);
  return erro;
}

MemoriaPartilhada::MemoriaPartilhada(MemoriaPartilhada&& outra) noexcept
    : descritor_(std::exchange(outra.descritor_, -1)),
      dados_(std::exchange(outra.dados_, nullptr)),
      tamanho_(std::exchange(outra.tamanho_, 0)) {}

MemoriaPartilhada& MemoriaPartilhada::operator=(MemoriaPartilhada&& outra) noexcept {
  // Without this test `libertar` would close the very descriptor and mapping about to be taken
  // over.
  if (this != &outra) {
    libertar();
    descritor_ = std::exchange(outra.descritor_, -1);
    dados_ = std::exchange(outra.dados_, nullptr);
    tamanho_ = std::exchange(outra.tamanho_, 0);
  }
  return *this;
}

MemoriaPartilhada::~MemoriaPartilhada() {
  libertar();
}

void MemoriaPartilhada::libertar() {
  if (dados_ != nullptr) munmap(dados_, tamanho_);
  if (descritor_ >= 0) close(descritor_);
  // Reset so that a later call, such as the destructor after a move assignment, does nothing.
  dados_ = nullptr;
  descritor_ = -1;
  tamanho_ = 0;
}

Resultado<void> MemoriaPartilhada::fixar_tamanho() const {
  return fixar_tamanho_memoria(descritor_);
}

Resultado<void> MemoriaPartilhada::selar() {
  // A write seal is refused while a writable shared mapping exists: this one goes first.
  if (dados_ != nullptr && munmap(dados_, tamanho_) != 0) return erro_sistema("munmap", errno);
  // From here until the remap succeeds the block has no mapping; on a failure below, `dados()`
  // stays null.
  dados_ = nullptr;
  // F_SEAL_SEAL forbids any later change to the seals, so nothing can lift the write seal
  // afterwards.
  if (fcntl(descritor_, F_ADD_SEALS, kSelosTamanho | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    return erro_sistema("F_ADD_SEALS", errno);
  }
  auto dados = mapear(descritor_, tamanho_, PROT_READ);
  if (!dados) return dados.erro_como_valor();
  dados_ = *dados;
  return {};
}

Resultado<int> criar_memoria(std::size_t tamanho) {
  // Without MFD_ALLOW_SEALING every later F_ADD_SEALS would fail.
  const int descritor = memfd_create("zavel-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (descritor < 0) return erro_sistema("memfd_create", errno);
  // Extending the empty file gives `tamanho` zero bytes.
  if (ftruncate(descritor, static_cast<off_t>(tamanho)) != 0) {
    const int codigo = errno;
    close(descritor);
    return erro_sistema("ftruncate", codigo);
  }
  return descritor;
}

Resultado<void> escrever_memoria(int descritor, std::string_view bytes, std::size_t posicao) {
  std::size_t feitos = 0;
  while (feitos < bytes.size()) {
    const ssize_t n = pwrite(descritor, bytes.data() + feitos, bytes.size() - feitos,
                             static_cast<off_t>(posicao + feitos));
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes is turned into EIO's text, so the loop cannot spin without progress.
    if (n <= 0) return erro_sistema("write", n < 0 ? errno : EIO);
    feitos += static_cast<std::size_t>(n);
  }
  return {};
}

Resultado<void> ler_memoria(int descritor, char* destino, std::size_t tamanho,
                            std::size_t posicao) {
  std::size_t feitos = 0;
  while (feitos < tamanho) {
    const ssize_t n =
        pread(descritor, destino + feitos, tamanho - feitos, static_cast<off_t>(posicao + feitos));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return erro_sistema("read", n < 0 ? errno : EIO);
    feitos += static_cast<std::size_t>(n);
  }
  return {};
}

Resultado<void> fixar_tamanho_memoria(int descritor) {
  const int selos = fcntl(descritor, F_GET_SEALS);
  if (selos < 0) return erro_sistema("F_GET_SEALS", errno);
  // Skipped when both seals are present, because F_ADD_SEALS fails with EPERM once F_SEAL_SEAL is
  // set, even for seals already there.
  if ((selos & kSelosTamanho) == kSelosTamanho) return {};
  if (fcntl(descritor, F_ADD_SEALS, kSelosTamanho) != 0) return erro_sistema("F_ADD_SEALS", errno);
  return {};
}

Resultado<std::size_t> tamanho_memoria(int descritor) {
  struct stat estado {};
  if (fstat(descritor, &estado) != 0) return erro_sistema("fstat", errno);
  // A non-regular file's st_size does not give the length of its contents, so it is refused.
  if (!S_ISREG(estado.st_mode)) return erro_sistema("fstat", EINVAL);
  return static_cast<std::size_t>(estado.st_size);
}

}  // namespace zavel::platform
