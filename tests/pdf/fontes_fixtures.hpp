#pragma once

// Small PDFs and font files made inside the tests: documents that name fonts without
// embedding them, copies of Debian's fonts with edited tables, temporary folders.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "apoio/ficheiros_teste.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::teste {

namespace fs = std::filesystem;

// Fonts of the Debian packages the set-up script installs.
inline const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const fs::path kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline const fs::path kLiberationSans =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// A working folder whose resources/fonts folder the font search looks into (it follows the
// working folder), so conversions find the fonts a test puts there.
class PastaDeFontesDoTeste {
 public:
  PastaDeFontesDoTeste();
  fs::path fontes() const { return pasta_.caminho() / "resources" / "fonts"; }
  void colocar(std::string_view nome_ficheiro, std::string_view bytes) const;

 private:
  PastaTemporaria pasta_;
  PastaAtual atual_;
};

// The font file with one table's fields changed in place (big-endian 16-bit value at an
// offset inside the table). Table checksums are left stale: parsers do not check them.
std::string com_campo_u16(std::string fonte, std::string_view etiqueta, std::size_t deslocamento,
                          std::uint16_t valor);
// The font file with a table's tag renamed, so the table is no longer found.
std::string sem_tabela(std::string fonte, std::string_view etiqueta);

// A one-page document whose page uses every font added to it.
class PdfDeTeste {
 public:
  PdfDeTeste();
  QPDF& qpdf() { return *qpdf_; }
  // Adds the font as an indirect object used by the page; returns it.
  QPDFObjectHandle adicionar_fonte(QPDFObjectHandle fonte);
  // A simple font dictionary (`Type` /Font) with the given subtype and base name.
  QPDFObjectHandle fonte_simples(std::string_view subtipo, std::string_view nome_base);
  // The file as qpdf writes it (classic cross-reference table, no object streams).
  std::string bytes();
  // Written with AES-256 encryption and the given user password.
  std::string bytes_encriptados(const char* senha_utilizador);

 private:
  std::shared_ptr<QPDF> qpdf_;
  QPDFObjectHandle recursos_fonte_;
  std::string conteudo_;
  int contador_ = 0;
};

}  // namespace zavel::teste
