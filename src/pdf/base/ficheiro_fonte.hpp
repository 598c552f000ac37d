#pragma once

// A TrueType/OpenType font file read whole into memory and parsed (face 0) with HarfBuzz:
// the raw bytes for embedding, the tables' figures a PDF font descriptor needs, and glyphs,
// advances and names for drawing text with it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "pdf/base/harfbuzz.hpp"

namespace zavel::pdf {

struct CaixaFonte {
  int x_min = 0;
  int y_min = 0;
  int x_max = 0;
  int y_max = 0;
};

class FicheiroFonte {
 public:
  // Reads the whole file (a regular file; folders, devices and pipes are refused) and parses
  // it. The error says which of the two failed.
  static Resultado<FicheiroFonte> abrir(const std::filesystem::path& caminho);
  static Resultado<FicheiroFonte> de_bytes(std::string bytes);

  const std::string& bytes() const { return *bytes_; }

  // The raw bytes of a table (four-letter tag), empty when the font has none.
  std::string tabela(std::string_view etiqueta) const;

  unsigned unidades_por_em() const { return unidades_por_em_; }
  CaixaFonte caixa() const { return caixa_; }

  // The ascender and descender a layout would use: the OS/2 typographic values when the
  // table (version 4 or later) asks for them; otherwise hhea's, falling back to the OS/2
  // typographic and then the Windows values when a value is 0. Descender negative below
  // the baseline. Font units.
  int ascendente() const;
  int descendente() const;

  // The OS/2 table's version, when the font has a table long enough to hold one.
  std::optional<std::uint16_t> versao_os2() const;
  // fsType (embedding licence bits), 0 when the table is shorter than 10 bytes.
  std::uint16_t fs_type() const;
  // Whether the licence bits let the font be embedded in a document (no OS/2 table: no).
  bool incorporacao_permitida() const;

  // The `post` table's italic angle in degrees, 0 without the table.
  double angulo_italico() const;
  // Italic or oblique: OS/2 fsSelection's italic bit, head macStyle's, or a slanted post angle.
  bool italica() const;
  // post isFixedPitch: every glyph has the same advance.
  bool largura_fixa() const;
  // OS/2 sFamilyClass names one of the serif classes (1 to 5 and 7).
  bool serifada() const;
  // The height of capital letters: OS/2 sCapHeight from table version 2 on, when not 0;
  // otherwise the ascender. Font units.
  int altura_maiusculas() const;

  // Whether the cmap table lists a subtable for the platform and encoding ((3, 1): Windows
  // Unicode BMP).
  bool tem_cmap(unsigned plataforma, unsigned codificacao) const;

  std::optional<std::uint32_t> glifo(char32_t caractere) const;
  // Horizontal advance in font units.
  int avanco(std::uint32_t glifo) const;
  // A name-table entry as UTF-8 (the default language, else the first entry with that id).
  std::optional<std::string> nome(unsigned id) const;

 private:
  FicheiroFonte() = default;
  bool usa_metricas_tipograficas() const;

  // The bytes live on the heap behind a pointer so the blob that reads them in place stays
  // valid when the object moves.
  std::unique_ptr<const std::string> bytes_;
  hb::Blob blob_;
  hb::Face face_;
  hb::Font font_;
  unsigned unidades_por_em_ = 0;
  CaixaFonte caixa_;
};

}  // namespace zavel::pdf
