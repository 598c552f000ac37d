#pragma once

// File-system calls that need more than std::filesystem offers: exclusive creation, durable
// writes and a one-step replacement of a destination. Every failure carries the system's own
// error text (strerror).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "platform/ficheiro_aberto.hpp"
#include "platform/memoria_partilhada.hpp"

namespace zavel::platform {

// The system's text for an errno value.
Erro erro_do_sistema(int codigo);

// A path that holds a NUL byte is refused (EINVAL's text): the system would read it only up
// to the NUL, another file's name. Every function here that takes a path checks it first.
Resultado<void> caminho_utilizavel(const std::filesystem::path& caminho);

// A new file opened for writing (and reading back what was written); fails (EEXIST) when
// anything already has that name, so a file someone else owns is never opened or truncated.
Resultado<FicheiroAberto> criar_ficheiro_exclusivo(const std::filesystem::path& caminho);

// The same, answering none instead of failing when the name is already taken (a symbolic
// link too: never followed). `modo`: the permission bits, less the process's umask.
Resultado<std::optional<FicheiroAberto>> criar_ficheiro_se_livre(
    const std::filesystem::path& caminho, mode_t modo = 0666);

// A file opened for writing, created when absent and emptied when present.
Resultado<FicheiroAberto> abrir_ficheiro_para_escrita(const std::filesystem::path& caminho);

// An existing file opened for reading and writing (O_NONBLOCK: a FIFO never waits).
Resultado<FicheiroAberto> abrir_ficheiro_existente(const std::filesystem::path& caminho);

// A path that leads to the very file open behind `ficheiro`, whatever its name has become
// (/proc/{pid}/fd/{n}), for code of this process that can only be given a path. Valid while
// `ficheiro` stays open.
std::filesystem::path caminho_do_descritor(const FicheiroAberto& ficheiro);

// Up to `quantos` bytes from the current position; fewer only at the end of the file.
Resultado<std::string> ler_ate(const FicheiroAberto& ficheiro, std::size_t quantos);

// Writes every byte, going on after short writes and interruptions.
Resultado<void> escrever_tudo(const FicheiroAberto& ficheiro, std::string_view bytes);

// The file's data and metadata on disk (fsync).
Resultado<void> sincronizar_ficheiro(const FicheiroAberto& ficheiro);

// Closes the descriptor and reports the close's own error.
Resultado<void> fechar_ficheiro(FicheiroAberto ficheiro);

// Moves `origem` over `destino` in one step (rename: a reader sees the old file or the new
// one, never a mix), then makes the move durable by syncing the destination's folder. Both
// must be in the same file system. A destination that is a folder is not replaced, nor a
// read-only file (no write bit at all): both are refused and left as they were.
Resultado<void> substituir_ficheiro(const std::filesystem::path& origem,
                                    const std::filesystem::path& destino);

// The folder's entries on disk (fsync of the folder itself); an empty path is the current
// folder.
Resultado<void> sincronizar_pasta(const std::filesystem::path& pasta);

// The whole content of a regular file (a folder or a device is refused with EISDIR or
// EINVAL's text).
Resultado<std::string> ler_ficheiro_inteiro(const std::filesystem::path& caminho);

// The same in a memory block of the file's size, read into it directly (writable, not sealed).
Resultado<MemoriaPartilhada> ler_ficheiro_para_memoria(const std::filesystem::path& caminho);

// Copies the regular file `origem` to `destino` as a new file with `origem`'s permission bits.
// Whatever had that name is removed first, never written through: a link goes and its target
// is left as it was; a folder is refused (EISDIR's text). On failure `destino` is gone.
Resultado<void> copiar_para_ficheiro_novo(const std::filesystem::path& origem,
                                          const std::filesystem::path& destino);

// Creates the folder and every missing parent (an existing folder is fine).
Resultado<void> criar_pastas(const std::filesystem::path& pasta);

// Removes a file (not a folder).
Resultado<void> remover_ficheiro(const std::filesystem::path& caminho);

// A file as the system knows it (device and inode), however a path to it is spelt: through a
// linked folder, with "..", relative or absolute, or by a second hard link.
struct IdentidadeFicheiro {
  std::uint64_t dispositivo = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const IdentidadeFicheiro&, const IdentidadeFicheiro&) = default;
};

// The file the path leads to, a symbolic link at its end followed; none when nothing is there,
// it cannot be looked at, or the path is not usable.
std::optional<IdentidadeFicheiro> identidade_ficheiro(const std::filesystem::path& caminho);

// The entry the name itself is: a symbolic link at its end is the link, not followed.
std::optional<IdentidadeFicheiro> identidade_do_nome(const std::filesystem::path& caminho);

// The file behind an open descriptor.
std::optional<IdentidadeFicheiro> identidade_ficheiro(const FicheiroAberto& ficheiro);

// Fault injection for tests: when set, the hook runs before each system call of this layer
// and may return an errno value to make that call fail without being made, or 0 to let it
// run. It may also end the process, to show what an interrupted sequence leaves behind.
enum class OperacaoFicheiro {
  criar,
  escrever,
  sincronizar,
  fechar,
  renomear,
  sincronizar_pasta,
  remover,
  ler,
};
using GanchoFicheiros = int (*)(OperacaoFicheiro);
void definir_gancho_ficheiros(GanchoFicheiros gancho);

}  // namespace zavel::platform
