#pragma once

// Writing a whole file in place of another without ever leaving it half written: the bytes go
// to a new temporary beside the destination (created exclusively and held alive under a lock,
// see temporarios_vivos.hpp), are flushed to disk, take the destination's permission bits,
// and the temporary then replaces the destination in one step, the folder flushed after it.
// Every file the program writes through a temporary goes this way.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::platform {

// The step at which a replacement failed, for callers that word each one their own way.
enum class EtapaSubstituicao {
  destino,         // the destination cannot be replaced by a file (a folder, a FIFO, a device)
  criar,           // creating the temporary
  escrever,        // the caller's writing
  sincronizar,     // flushing or closing the temporary
  antes_de_mover,  // the caller's last step before the move
  mover,           // the move over the destination, or the flush of its folder
};

struct Substituicao {
  std::filesystem::path destino;
  // Each call gives a new name, beside the destination, for the temporary; a name already
  // taken (an earlier temporary, alive or not) is skipped for the next one.
  std::function<std::filesystem::path()> nome_temporario;
  // Writes the content into the new temporary (open for reading and writing, empty).
  std::function<Resultado<void>(const FicheiroAberto&)> escrever;
  // Optional: runs once the temporary is complete and closed, right before the move; its
  // failure keeps the destination as it was.
  std::function<Resultado<void>()> antes_de_mover;
  // Optional: the text of a failure at a step; without it the failing call's own text.
  std::function<std::string(EtapaSubstituicao, const std::string&)> redigir;
};

// The destination test of the sequence below, for callers that want to know before they
// prepare the content.
Resultado<void> destino_substituivel(const std::filesystem::path& destino);

// The sequence above. A destination that exists and is neither a regular file nor a symbolic
// link (which is replaced, not followed) is refused before anything is written (EISDIR's text
// for a folder, EINVAL's for the rest). An existing regular destination (through a link: its
// target) gives the new file its permission bits. On any failure the destination is what it
// was (or, when only the final folder flush failed, already the complete new file) and the
// temporary is gone.
Resultado<void> substituir_com_temporario(const Substituicao& substituicao);

// Names for `nome_temporario`: `primeiro` (a name the caller's users expect to see), then
// those `seguintes` gives.
std::function<std::filesystem::path()> primeiro_nome_e_seguintes(
    std::filesystem::path primeiro, std::function<std::filesystem::path()> seguintes);

// "{destino}.{pid}.{n}.tmp": n is this process's own count, so two writes of one process
// never share a temporary.
std::filesystem::path caminho_temporario_ao_lado(const std::filesystem::path& destino);

// The permission bits that the file written in place of `destino` takes: `destino`'s own when
// it is a regular file (through a link: its target's), so a replacement neither widens nor
// narrows who may read it; else a new file's (0666 less the umask). None when unknown.
std::optional<mode_t> permissoes_para_substituir(const std::filesystem::path& destino);

// Removes the temporaries of `destino`'s own name that no process is writing any more: those
// of a write or a print killed part-way, in any process ("{destino}.{pid}.{n}.tmp", and the
// printed page's "{destino}.{pid}.{n}.tmp.pdf"). Best effort: what cannot be removed stays.
void remover_temporarios_mortos_ao_lado(const std::filesystem::path& destino);

// Writes `bytes` as the new content of `destino` (created or replaced; its folder must exist)
// through a "{destino}.{pid}.{n}.tmp" temporary, after removing `destino`'s dead temporaries.
// The error is the failing call's system text.
Resultado<void> gravar_ficheiro_substituindo(const std::filesystem::path& destino,
                                             std::string_view bytes);

}  // namespace zavel::platform
