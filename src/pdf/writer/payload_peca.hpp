#pragma once

// A written piece as the page sends it: sheets of positioned text or pages of external PDF
// files, with a title, an optional index and optional font and colour-profile files.
// Lengths in millimetres, font sizes in points, page numbers from 1.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavel::pdf {

struct TextoPayload {
  std::string texto;
  double xMm = 0;  // from the sheet's left edge
  double yMm = 0;  // down from the sheet's top edge to the baseline
  double tamanhoPt = 11;

  bool operator==(const TextoPayload&) const = default;
};

struct FolhaPayload {
  std::string tipoFolha;
  double larguraMm = 0;
  double alturaMm = 0;
  std::vector<TextoPayload> textos;
  std::vector<std::string> referencias;
  std::optional<std::string> pdfExterno;   // present: the sheet is that file's pages
  std::optional<std::uint32_t> paginaPdf;  // only that page of pdfExterno
  bool carimboAtivo = false;               // page numbers drawn on the external pages

  bool operator==(const FolhaPayload&) const = default;
};

struct ItemIndicePayload {
  std::string titulo;
  std::uint32_t pagina = 0;
  std::optional<std::uint8_t> nivel;  // none counts as 0

  bool operator==(const ItemIndicePayload&) const = default;
};

struct ExportarPecaPayload {
  std::string titulo;
  std::optional<std::string> destino;
  std::vector<FolhaPayload> folhas;
  std::vector<ItemIndicePayload> indice;
  std::optional<std::string> fonteTtf;
  std::optional<std::string> perfilIcc;

  bool operator==(const ExportarPecaPayload&) const = default;
};

}  // namespace zavel::pdf
