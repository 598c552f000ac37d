#pragma once

// Every call into fontconfig goes through here. fontconfig's process-wide configuration is
// not safe to initialise, rescan or reference from several threads at once (two export jobs
// stamping side by side raced inside FcInitBringUptoDate and FcConfigReference), so each
// use holds one process-wide lock.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zavel::platform {

// The folders fontconfig is configured with, and every folder below them.
std::vector<std::filesystem::path> pastas_fontes_fontconfig();

struct FonteFontconfig {
  std::filesystem::path caminho;
  std::vector<std::string> familias;  // every family name the font declares
  std::string estilo;
};

// The TrueType file fontconfig's matching chooses for a family and a style ("Bold",
// "Italic", "Bold Italic"; empty for regular), its substitution rules applied (aliases of
// metric-compatible families included). Nothing when the match is no TrueType file.
std::optional<FonteFontconfig> fonte_fontconfig(const std::string& familia,
                                                const std::string& estilo);

}  // namespace zavel::platform
