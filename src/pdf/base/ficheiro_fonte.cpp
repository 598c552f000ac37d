/*
 * Reads a TrueType/OpenType file's bytes into memory and builds a HarfBuzz blob, face (index 0)
 * and font over them. de_bytes checks that the table directory and the head, hhea and maxp tables
 * are usable before it caches units per em and the bounding box. The metric and flag accessors
 * copy a table out through tabela and read big-endian fields at fixed offsets, so a table that is
 * too short reads as 0 rather than failing. Glyph lookup, advances and names go through HarfBuzz's
 * font and face.
 */
#include "pdf/base/ficheiro_fonte.hpp"

#include <hb-ot.h>

#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include "comum/leitura_bytes.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::pdf {
namespace {

namespace fs = std::filesystem;

// The value head's magic field (offset 12) must hold, or the file is refused.
constexpr std::uint32_t kMagicHead = 0x5F0F3CF5;
constexpr std::uint16_t kUsarMetricasTipograficas = 0x0080;  // fsSelection bit 7

// Fields of a raw table; a field past the table's end reads as 0.
std::uint16_t u16(std::string_view t, std::size_t pos) {
  return ler_u16(t, pos).value_or(0);
}
std::int16_t i16(std::string_view t, std::size_t pos) {
  return ler_i16(t, pos).value_or(0);
}

hb_tag_t etiqueta_hb(std::string_view etiqueta) {
  // Passing the length lets a string_view that has no terminating NUL be read.
  return hb_tag_from_string(etiqueta.data(), static_cast<int>(etiqueta.size()));
}

}  // namespace

Resultado<FicheiroFonte> FicheiroFonte::abrir(const fs::path& caminho) {
  auto bytes = platform::ler_ficheiro_inteiro(caminho);
  // A read error is passed on as it is, so the caller can tell a file that could not be read from
  // one that could not be parsed.
  if (!bytes) return bytes.erro_como_valor();
  return de_bytes(std::move(bytes).valor());
}

Resultado<FicheiroFonte> FicheiroFonte::de_bytes(std::string bytes) {
  // HarfBuzz takes the length as unsigned, and the cast below would otherwise truncate it.
  if (bytes.size() > std::numeric_limits<unsigned>::max()) return falha("fonte demasiado grande");
  FicheiroFonte f;
  f.bytes_ = std::make_unique<const std::string>(std::move(bytes));
  // The blob is read-only and has no destroy callback: it borrows bytes_. Because bytes_ is
  // declared before blob_, it is destroyed after the blob.
  f.blob_.reset(hb_blob_create(f.bytes_->data(), static_cast<unsigned>(f.bytes_->size()),
                               HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  f.face_.reset(hb_face_create(f.blob_.get(), 0));
  f.font_.reset(hb_font_create(f.face_.get()));

  // HarfBuzz never refuses a file: it gives an empty face. A font needs at least its table
  // directory and sound `head`, `hhea` and `maxp` tables.
  if (hb_face_get_table_tags(f.face_.get(), 0, nullptr, nullptr) == 0) {
    return falha("não é uma fonte TrueType/OpenType");
  }
  const std::string head = f.tabela("head");
  // 54 bytes covers every head field read here and later: the box at 36 to 42 and macStyle at 44.
  if (head.size() < 54 || ler_u32(head, 12) != kMagicHead) return falha("tabela head inválida");
  const unsigned upem = u16(head, 18);
  if (upem < 16 || upem > 16384) return falha("unidades por em inválidas");
  if (f.tabela("hhea").size() < 36) return falha("tabela hhea inválida");
  if (f.tabela("maxp").size() < 6) return falha("tabela maxp inválida");

  f.unidades_por_em_ = upem;
  // xMin, yMin, xMax, yMax are the signed 16-bit fields at offsets 36, 38, 40 and 42.
  f.caixa_ = CaixaFonte{i16(head, 36), i16(head, 38), i16(head, 40), i16(head, 42)};
  return f;
}

std::string FicheiroFonte::tabela(std::string_view etiqueta) const {
  // A missing tag gives an empty blob, which becomes an empty string. The copy outlives the blob,
  // which is released at the end of this scope.
  hb::Blob t(hb_face_reference_table(face_.get(), etiqueta_hb(etiqueta)));
  unsigned tamanho = 0;
  const char* dados = hb_blob_get_data(t.get(), &tamanho);
  return dados ? std::string(dados, tamanho) : std::string();
}

namespace {

// One vertical metric as layouts choose it: OS/2's typographic value when the font asks for
// it, else hhea's, else the typographic one, else the Windows one, each tried when the one
// before is 0.
int metrica_vertical(const std::string& os2, const std::string& hhea, bool usar_tipograficas,
                     std::size_t pos_os2, std::size_t pos_hhea, int windows) {
  // When the font asks for typographic metrics, its value is used even when it is 0.
  if (usar_tipograficas) return i16(os2, pos_os2);
  // For example, an hhea ascender of 0 with sTypoAscender 800 gives 800. When both are 0, the
  // Windows value is used.
  if (const int v = i16(hhea, pos_hhea)) return v;
  if (const int v = i16(os2, pos_os2)) return v;
  return windows;
}

}  // namespace

int FicheiroFonte::ascendente() const {
  const std::string os2 = tabela("OS/2");
  // Offsets: OS/2 sTypoAscender at 68, hhea ascender at 4, usWinAscent at 74.
  return metrica_vertical(os2, tabela("hhea"), usa_metricas_tipograficas(), 68, 4, u16(os2, 74));
}

int FicheiroFonte::descendente() const {
  const std::string os2 = tabela("OS/2");
  // usWinDescent is stored unsigned and counted downward, so 250 becomes -250 to match the sign of
  // the other two.
  return metrica_vertical(os2, tabela("hhea"), usa_metricas_tipograficas(), 70, 6,
                          -static_cast<int>(u16(os2, 76)));
}

bool FicheiroFonte::usa_metricas_tipograficas() const {
  const auto versao = versao_os2();
  // The USE_TYPO_METRICS bit counts only from OS/2 version 4. A version 3 table with the bit set
  // still uses hhea.
  return versao && *versao >= 4 && (u16(tabela("OS/2"), 62) & kUsarMetricasTipograficas);
}

std::optional<std::uint16_t> FicheiroFonte::versao_os2() const {
  const std::string os2 = tabela("OS/2");
  if (os2.size() < 2) return std::nullopt;
  return u16(os2, 0);
}

std::uint16_t FicheiroFonte::fs_type() const {
  const std::string os2 = tabela("OS/2");
  return os2.size() < 10 ? 0 : u16(os2, 8);
}

bool FicheiroFonte::incorporacao_permitida() const {
  const auto versao = versao_os2();
  if (!versao) return false;
  const std::uint16_t fs = fs_type();
  if (*versao >= 2 && (fs & 0x0200)) return false;            // bitmap embedding only
  if (*versao >= 3 && (fs & 0x000F) == 0x0002) return false;  // restricted licence
  // Before version 3 the bits could be combined: restricted unless an editable or
  // print-and-preview bit lifts it.
  if (*versao < 3 && (fs & 0x000F) != 0 && (fs & 0x000C) == 0) return false;
  return true;
}

double FicheiroFonte::angulo_italico() const {
  const std::string post = tabela("post");
  if (post.size() < 8) return 0.0;
  // A 16.16 fixed value: 0xFFF40000 is -786432, which divides to -12.0 degrees.
  return ler_i32(post, 4).value_or(0) / 65536.0;
}

bool FicheiroFonte::italica() const {
  constexpr std::uint16_t kItalicoOs2 = 0x0001;   // fsSelection bit 0
  constexpr std::uint16_t kItalicoHead = 0x0002;  // macStyle bit 1
  const bool os2 = u16(tabela("OS/2"), 62) & kItalicoOs2;
  const bool head = u16(tabela("head"), 44) & kItalicoHead;
  return os2 || head || angulo_italico() != 0;
}

bool FicheiroFonte::largura_fixa() const {
  // A post table shorter than 16 bytes reads as proportional.
  return ler_u32(tabela("post"), 12).value_or(0) != 0;
}

bool FicheiroFonte::serifada() const {
  const std::string os2 = tabela("OS/2");
  if (os2.size() < 32) return false;
  // The class is the high byte: 0x0802 gives class 8, which is not serifed.
  const unsigned classe = u16(os2, 30) >> 8;
  return (classe >= 1 && classe <= 5) || classe == 7;
}

int FicheiroFonte::altura_maiusculas() const {
  const auto versao = versao_os2();
  if (versao && *versao >= 2) {
    // sCapHeight sits at offset 88. When it is absent, 0 or negative, the ascender is used
    // instead.
    if (const auto altura = ler_i16(tabela("OS/2"), 88); altura && *altura > 0) return *altura;
  }
  return ascendente();
}

bool FicheiroFonte::tem_cmap(unsigned plataforma, unsigned codificacao) const {
  // The table's header: version, then the number of subtables, each an 8-byte record of
  // platform, encoding and offset.
  const std::string cmap = tabela("cmap");
  const unsigned n = ler_u16(cmap, 2).value_or(0);
  for (unsigned i = 0; i < n; ++i) {
    const auto p = ler_u16(cmap, 4 + 8 * std::size_t{i});
    const auto c = ler_u16(cmap, 6 + 8 * std::size_t{i});
    // The loop stops at the first record that does not fit in the table, so a cut-short cmap
    // counts only its whole records.
    if (!p || !c || !ler_u32(cmap, 8 + 8 * std::size_t{i})) break;
    if (*p == plataforma && *c == codificacao) return true;
  }
  return false;
}

std::optional<std::uint32_t> FicheiroFonte::glifo(char32_t caractere) const {
  hb_codepoint_t g = 0;
  // No mapping in the cmap gives nullopt rather than glyph 0.
  if (!hb_font_get_nominal_glyph(font_.get(), caractere, &g)) return std::nullopt;
  return g;
}

int FicheiroFonte::avanco(std::uint32_t glifo) const {
  return hb_font_get_glyph_h_advance(font_.get(), glifo);
}

std::optional<std::string> FicheiroFonte::nome(unsigned id) const {
  auto ler = [&](hb_language_t idioma) -> std::string {
    // The first call, with no buffer, returns the length. The second call fills tamanho + 1 bytes
    // (room for the NUL) and sets capacidade to the characters written.
    unsigned tamanho = hb_ot_name_get_utf8(face_.get(), id, idioma, nullptr, nullptr);
    if (tamanho == 0) return {};
    std::vector<char> texto(tamanho + 1);
    unsigned capacidade = tamanho + 1;
    hb_ot_name_get_utf8(face_.get(), id, idioma, &capacidade, texto.data());
    return std::string(texto.data(), capacidade);
  };
  // The default-language entry is tried first; otherwise each listed entry with the id is tried in
  // table order, and the first non-empty one wins.
  if (auto texto = ler(HB_LANGUAGE_INVALID); !texto.empty()) return texto;
  unsigned n = 0;
  const hb_ot_name_entry_t* entradas = hb_ot_name_list_names(face_.get(), &n);
  for (unsigned i = 0; i < n; ++i) {
    if (entradas[i].name_id != id) continue;
    if (auto texto = ler(entradas[i].language); !texto.empty()) return texto;
  }
  // An entry that is present but empty counts as missing.
  return std::nullopt;
}

}  // namespace zavel::pdf
