#pragma once

// Finds the TrueType file for a font family name (from a PDF font dictionary or a stamp) in
// the program's resource folders and the system's font folders. It only looks at the file
// system: nothing is opened or parsed, and nothing is cached between calls.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavel::pdf {

using Caminho = std::filesystem::path;

// The ASCII letters and digits of the text, in order, lower-cased; everything else dropped.
std::string normalizar_nome_fonte(std::string_view texto);

// The folders searched, rebuilt on every call: the program's resources/fonts (by the source
// folder fixed at build time, by the working folder and its ancestors, by the executable's
// folder and its ancestors), then the system's and the user's font folders.
std::vector<Caminho> PASTAS_FONTES();

// Candidate file names for a normalised family name; empty when the name is not known. The
// Windows names come first, then a metric-compatible file found on Linux systems.
const std::vector<std::string>& FICHEIROS_FONTE_POR_NOME(std::string_view nome_normalizado);

// The fallback lists, tried when no candidate was found.
struct FontesReserva {
  std::vector<std::string> serifa;
  std::vector<std::string> monoespacada;
  std::vector<std::string> sem_serifa;
};
extern const FontesReserva FONTES_RESERVA;

// The fallback list a normalised name falls into.
const std::vector<std::string>& lista_reserva_para(std::string_view nome_normalizado);

// The first folder that holds the candidate: the exact file name ("<candidate>.ttf" unless it
// already ends in .ttf) first, then an entry of the folder's listing whose normalised stem
// (with a .ttf extension in any case) equals the candidate's. A candidate that is not a plain
// file name (a path separator, a NUL byte) is compared through the listings only, so a name
// taken from a document never reaches a file outside the folders.
std::optional<Caminho> procurar_ttf_em_pasta(const std::vector<Caminho>& pastas,
                                             std::string_view candidato);

// The search over given folders: every folder for the first candidate, then for the next,
// and at last the fallback list chosen by words in the name.
std::optional<Caminho> resolver_ficheiro_fonte_em(const std::vector<Caminho>& pastas,
                                                  std::string_view nome);

// The font fontconfig's matching gives for the family and style of a PostScript name, when
// its family is the one asked or that family's metric-compatible alias (Arial and Helvetica:
// Liberation Sans; Times New Roman: Liberation Serif; Courier New: Liberation Mono; Calibri:
// Carlito; Cambria: Caladea).
std::optional<Caminho> procurar_fontconfig(std::string_view nome);

// Over PASTAS_FONTES(): the candidates, then fontconfig's match, then the fallback list (on
// Linux the Windows file names rarely exist, and a fallback would stand in for a family that
// is installed). Never fails: nothing found is nullopt.
std::optional<Caminho> resolver_ficheiro_fonte(std::string_view nome);

}  // namespace zavel::pdf
