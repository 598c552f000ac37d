/*
 * Checks whether a TrueType program's glyph advances match the widths that a PDF font dictionary
 * declares, and plans the dictionary changes that embedding it needs. planear_ajuste rejects a
 * program with zero units per em. It then sends CIDFontType2 fonts to a comparison per CID and
 * every other font to the simple-font path. That path maps codes to Unicode through WinAnsi or
 * MacRoman tables, built once with iconv, and from Unicode to glyphs through the program's cmap.
 * aplicar_ajuste then writes the plan; it changes the encoding, the widths and the descriptor's
 * codes only when the plan is for a simple font.
 */
#include "pdf/ajuste_fonte.hpp"

#include <iconv.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "comum/leitura_bytes.hpp"
#include "pdf/base/descritor_fonte.hpp"

namespace zavel::pdf {
namespace {

// Deleter that closes the iconv descriptor when the Conversor is destroyed.
struct FecharIconv {
  void operator()(iconv_t conversor) const { iconv_close(conversor); }
};
using Conversor = std::unique_ptr<std::remove_pointer_t<iconv_t>, FecharIconv>;

// The Unicode character of each code of a single-byte encoding, through the system's iconv;
// 0 where the encoding defines none.
std::array<char32_t, 256> tabela_unicode(const char* codificacao) {
  // Zero-initialised, so a code that iconv rejects, or an encoding that iconv cannot open, leaves
  // 0.
  std::array<char32_t, 256> tabela{};
  const iconv_t aberto = iconv_open("UTF-32BE", codificacao);
  if (aberto == reinterpret_cast<iconv_t>(-1)) return tabela;
  const Conversor conversor(aberto);
  for (unsigned codigo = 0; codigo < 256; ++codigo) {
    char entrada = static_cast<char>(codigo);
    char saida[4] = {};
    char* de = &entrada;
    char* para = saida;
    std::size_t restam_entrada = 1;
    std::size_t restam_saida = sizeof saida;
    // Resets the conversion state before each byte, so the result for one code never depends on
    // the one before it.
    iconv(conversor.get(), nullptr, nullptr, nullptr, nullptr);
    // A code is recorded only when the conversion filled all four output bytes, that is, when it
    // produced exactly one UTF-32BE character.
    if (iconv(conversor.get(), &de, &restam_entrada, &para, &restam_saida) !=
            static_cast<std::size_t>(-1) &&
        restam_saida == 0) {
      tabela[codigo] = *ler_u32(std::string_view(saida, sizeof saida), 0);
    }
  }
  return tabela;
}

const std::array<char32_t, 256>& win_ansi() {
  // Built on the first call and kept afterwards as a function-local static.
  static const auto tabela = tabela_unicode("CP1252");
  return tabela;
}
const std::array<char32_t, 256>& mac_roman() {
  static const auto tabela = tabela_unicode("MACINTOSH");
  return tabela;
}

double largura_programa(const FicheiroFonte& programa, std::uint32_t glifo) {
  // Converts an advance from font units to 1/1000 em, the unit of PDF widths: an advance of 1024
  // at 2048 units per em gives 500. planear_ajuste rejects 0 units per em before this can divide
  // by it.
  return programa.avanco(glifo) * 1000.0 / programa.unidades_por_em();
}

std::optional<double> numero(QPDFObjectHandle o) {
  if (o.isInteger() || o.isReal()) return o.getNumericValue();
  return std::nullopt;
}

// Widths with FirstChar and LastChar that agree with its size.
bool larguras_utilizaveis(QPDFObjectHandle fonte_pdf) {
  auto larguras = fonte_pdf.getKey("/Widths");
  auto primeiro = fonte_pdf.getKey("/FirstChar");
  auto ultimo = fonte_pdf.getKey("/LastChar");
  // FirstChar 32 and LastChar 126 need exactly 95 entries.
  return larguras.isArray() && primeiro.isInteger() && ultimo.isInteger() &&
         ultimo.getIntValue() - primeiro.getIntValue() + 1 == larguras.getArrayNItems();
}

// The width a simple font's dictionary gives a code (Widths, else MissingWidth, else 0).
double largura_simples(QPDFObjectHandle fonte_pdf, unsigned codigo) {
  auto larguras = fonte_pdf.getKey("/Widths");
  auto primeiro = fonte_pdf.getKey("/FirstChar");
  if (larguras.isArray() && primeiro.isInteger()) {
    // Computed in long long, so a code below FirstChar gives a negative index instead of wrapping;
    // code 65 with FirstChar 32 reads entry 33.
    const long long i = static_cast<long long>(codigo) - primeiro.getIntValue();
    if (i >= 0 && i < larguras.getArrayNItems()) {
      if (auto w = numero(larguras.getArrayItem(static_cast<int>(i)))) return *w;
    }
  }
  // A code outside the array, or a non-numeric entry, falls back to MissingWidth.
  if (auto w = numero(fonte_pdf.getKey("/FontDescriptor").getKey("/MissingWidth"))) return *w;
  return 0;
}

// The width a CIDFont's dictionary gives a CID (W, else DW, else 1000).
double largura_cid(QPDFObjectHandle fonte_pdf, unsigned cid) {
  auto w = fonte_pdf.getKey("/W");
  if (w.isArray()) {
    const int n = w.getArrayNItems();
    // W mixes two entry shapes: c [w1 w2 ...] gives consecutive CIDs from c, and c_first c_last w
    // gives one width to the whole range. The loop steps over 2 or 3 items to match, so [10 [500
    // 600]] gives CID 11 the width 600, and [20 30 250] gives CIDs 20 to 30 the width 250.
    for (int i = 0; i + 1 < n;) {
      auto primeiro = numero(w.getArrayItem(i));
      auto segundo = w.getArrayItem(i + 1);
      // Past a non-numeric start the rest of W cannot be parsed, so the search ends and DW
      // applies.
      if (!primeiro) break;
      if (segundo.isArray()) {
        const int k = segundo.getArrayNItems();
        if (cid >= *primeiro && cid < *primeiro + k) {
          if (auto v = numero(segundo.getArrayItem(static_cast<int>(cid - *primeiro)))) return *v;
        }
        i += 2;
      } else {
        // A range entry needs a third item; a truncated one ends the search.
        if (i + 2 >= n) break;
        auto ultimo = numero(segundo);
        auto v = numero(w.getArrayItem(i + 2));
        if (ultimo && v && cid >= *primeiro && cid <= *ultimo) return *v;
        i += 3;
      }
    }
  }
  if (auto dw = numero(fonte_pdf.getKey("/DW"))) return *dw;
  return 1000;
}

// CIDToGIDMap as a stream's bytes; nothing for Identity, or when absent (Identity by default).
std::shared_ptr<Buffer> mapa_cid(QPDFObjectHandle fonte_pdf) {
  auto mapa = fonte_pdf.getKey("/CIDToGIDMap");
  if (!mapa.isStream()) return nullptr;
  return mapa.getStreamData(qpdf_dl_generalized);
}

std::uint32_t glifo_de_cid(const Buffer* mapa, unsigned cid) {
  // Without a map the CID is used as the glyph index.
  if (!mapa) return cid;
  const std::string_view bytes(reinterpret_cast<const char*>(mapa->getBuffer()), mapa->getSize());
  // Each CID takes two bytes, so CID 5 is read at offset 10; when ler_u16 yields nothing, glyph 0
  // is used.
  return ler_u16(bytes, 2 * static_cast<std::size_t>(cid)).value_or(0);
}

bool concorda(double dicionario, double programa) {
  // Widths that differ by at most one unit (1/1000 em) count as equal: 500 and 500.8 agree, 500
  // and 502 do not.
  return std::fabs(dicionario - programa) <= 1.0;
}

std::optional<AjusteFonte> planear_cid(QPDFObjectHandle fonte_pdf, const FicheiroFonte& programa,
                                       const std::set<unsigned>& mostrados) {
  const auto mapa = mapa_cid(fonte_pdf);
  // Only the CIDs that the pages show are compared; an empty set always passes.
  for (unsigned cid : mostrados) {
    if (!concorda(largura_cid(fonte_pdf, cid),
                  largura_programa(programa, glifo_de_cid(mapa.get(), cid)))) {
      return std::nullopt;
    }
  }
  // The default plan leaves simples false, so aplicar_ajuste changes nothing for a CID font.
  return AjusteFonte{};
}

// Simple TrueType fonts are embedded as non-symbolic fonts over WinAnsi or MacRoman, looked
// up through the program's (3,1) cmap.
std::optional<AjusteFonte> planear_simples(QPDFObjectHandle fonte_pdf,
                                           const FicheiroFonte& programa,
                                           const std::set<unsigned>& mostrados) {
  AjusteFonte ajuste;
  ajuste.simples = true;
  auto encoding = fonte_pdf.getKey("/Encoding");
  // WinAnsi serves both an explicit WinAnsiEncoding and a missing Encoding; in the second case
  // aplicar_ajuste writes WinAnsiEncoding.
  const std::array<char32_t, 256>* tabela = &win_ansi();
  if (encoding.isNameAndEquals("/MacRomanEncoding")) {
    tabela = &mac_roman();
  } else if (encoding.isNull()) {
    ajuste.definir_encoding = true;
  } else if (!encoding.isNameAndEquals("/WinAnsiEncoding")) {
    // Differences and other base encodings name glyphs this check cannot map.
    return std::nullopt;
  }
  // The tables give Unicode values, so the program needs the (3,1) Windows Unicode cmap to reach
  // its glyphs.
  if (!programa.tem_cmap(3, 1)) return std::nullopt;

  auto glifo = [&](unsigned codigo) -> std::uint32_t {
    // A code that the table leaves undefined, or a Unicode value that the cmap lacks, maps to
    // glyph 0.
    const char32_t u = codigo < 256 ? (*tabela)[codigo] : 0;
    return u ? programa.glifo(u).value_or(0) : 0;
  };
  if (!larguras_utilizaveis(fonte_pdf)) {
    // No usable widths: readers take the program's, so the dictionary receives them.
    std::vector<QPDFObjectHandle> larguras;
    // Every one of the 256 codes gets a width, matching the FirstChar 0 and LastChar 255 that
    // aplicar_ajuste writes.
    for (unsigned codigo = 0; codigo < 256; ++codigo) {
      larguras.push_back(
          QPDFObjectHandle::newInteger(std::lround(largura_programa(programa, glifo(codigo)))));
    }
    ajuste.larguras = QPDFObjectHandle::newArray(larguras);
    // No usable dictionary widths exist to compare against, so no code in mostrados is checked.
    return ajuste;
  }
  for (unsigned codigo : mostrados) {
    if (!concorda(largura_simples(fonte_pdf, codigo), largura_programa(programa, glifo(codigo)))) {
      return std::nullopt;
    }
  }
  return ajuste;
}

}  // namespace

std::optional<AjusteFonte> planear_ajuste(QPDFObjectHandle fonte_pdf, const FicheiroFonte& programa,
                                          const std::set<unsigned>& mostrados) {
  // Guards the division in largura_programa.
  if (programa.unidades_por_em() == 0) return std::nullopt;
  if (fonte_pdf.getKey("/Subtype").isNameAndEquals("/CIDFontType2")) {
    return planear_cid(fonte_pdf, programa, mostrados);
  }
  return planear_simples(fonte_pdf, programa, mostrados);
}

void aplicar_ajuste(QPDFObjectHandle fonte_pdf, QPDFObjectHandle descritor,
                    const AjusteFonte& ajuste) {
  // CID plans carry no changes.
  if (!ajuste.simples) return;
  if (ajuste.definir_encoding) {
    fonte_pdf.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
  }
  if (ajuste.larguras) {
    fonte_pdf.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(0));
    fonte_pdf.replaceKey("/LastChar", QPDFObjectHandle::newInteger(255));
    fonte_pdf.replaceKey("/Widths", *ajuste.larguras);
  }
  // A simple plan passes CodigosFonte::latinos to marcar_codigos for the descriptor, whether or
  // not the encoding or the widths changed.
  marcar_codigos(descritor, CodigosFonte::latinos);
}

}  // namespace zavel::pdf
