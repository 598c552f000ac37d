#pragma once

// What the operating system tells about folders: where its fonts live and where the running
// program is.

#include <filesystem>
#include <optional>
#include <vector>

namespace zavel::platform {

// The system's font folders as fontconfig knows them (configured folders and every folder
// below them), then the user's own (~/.local/share/fonts and ~/.fonts), in that order. The
// list is not de-duplicated; a source that cannot be read contributes nothing.
std::vector<std::filesystem::path> pastas_fontes_sistema();

// The running executable's path, when the system can tell it.
std::optional<std::filesystem::path> caminho_executavel();

// The user's own folder for runtime files ($XDG_RUNTIME_DIR, else the user's cache folder),
// as GLib reads it once per process. Unlike /tmp, no other user can prepare anything there.
std::filesystem::path pasta_execucao_utilizador();

}  // namespace zavel::platform
