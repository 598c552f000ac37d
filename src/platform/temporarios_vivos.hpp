#pragma once

// Temporaries that any process can tell alive from left behind: the file is held under an
// exclusive lock (flock) from its creation until it has been moved over its destination or
// removed. A clean-up takes the lock without waiting before it removes anything, so it only
// ever removes what a process that ended (or was killed) left behind.

#include <filesystem>
#include <optional>

#include "comum/resultado.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::platform {

// `ficheiro` is open for writing; `trinco` holds the lock on its own descriptor, so that
// `ficheiro` can be closed (and the close's error seen) while the temporary stays alive.
struct TemporarioVivo {
  FicheiroAberto ficheiro;
  FicheiroAberto trinco;
};

// A new file, locked, with the permission bits `modo` (less the umask). None when the name is
// taken (by any file or link, or by one a clean-up is removing at this very moment): the
// caller takes another name.
Resultado<std::optional<TemporarioVivo>> criar_temporario_vivo(const std::filesystem::path& caminho,
                                                               mode_t modo = 0666);

// Whether the name `caminho` (not followed) leads to the file open behind `ficheiro`, judged by
// device and inode; a failure carries the system's text (the name gone: ENOENT's).
Resultado<bool> nome_leva_ao_ficheiro(const std::filesystem::path& caminho,
                                      const FicheiroAberto& ficheiro);

// Removes `caminho` unless a process still holds it: true when removed; false when it is alive,
// gone already, a folder or a symbolic link (never followed). Other special files are never
// written as temporaries and are removed. A failure carries the system's text.
Resultado<bool> remover_temporario_morto(const std::filesystem::path& caminho);

}  // namespace zavel::platform
