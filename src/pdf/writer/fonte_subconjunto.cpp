/*
 * Builds an embedded subset font for text written into a PDF. Each distinct character is looked up
 * for its glyph, the font program is cut down to those glyphs, and the glyphs' positions in the
 * subset become the CIDs. Around that program it adds a font descriptor, a CID font with widths, a
 * ToUnicode map and the Type0 font that points at them. The `cid_de` map returned by
 * `incorporar_fonte_subconjunto` is what `codificar_texto` later uses, so text can only be encoded
 * after the font has been embedded.
 */
#include "pdf/writer/fonte_subconjunto.hpp"

#include <qpdf/QUtil.hh>
#include <vector>

#include "comum/hex.hpp"
#include "comum/leitura_bytes.hpp"
#include "comum/numeros.hpp"
#include "comum/utf8.hpp"
#include "pdf/base/descritor_fonte.hpp"
#include "pdf/base/nome_fonte.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/subconjunto_fonte.hpp"
#include "pdf/writer/contornos_fonte.hpp"

namespace zavel::pdf {
namespace {

constexpr char kFonteInvalida[] = "A fonte indicada não é um ficheiro TrueType/OpenType válido";

QPDFObjectHandle nome(const std::string& n) {
  return QPDFObjectHandle::newName(n);
}

QPDFObjectHandle inteiro(long long v) {
  return QPDFObjectHandle::newInteger(v);
}

QPDFObjectHandle real(float v) {
  return QPDFObjectHandle::newReal(formatar_decimal(v));
}

// Builds the ToUnicode CMap text, one bfchar entry per CID, with the CID as four hex digits.
std::string mapa_unicode(const std::map<std::uint16_t, char32_t>& unicode_de_cid) {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto it = unicode_de_cid.begin();
  while (it != unicode_de_cid.end()) {
    std::string bloco;
    int n = 0;
    // A block holds at most 100 entries, so 250 entries give blocks of 100, 100 and 50; `n` counts
    // the entries actually written into this block.
    for (; it != unicode_de_cid.end() && n < 100; ++it, ++n) {
      // The character as UTF-16BE, a surrogate pair beyond the BMP.
      bloco += "<" + codificar_hex_u16(it->first, true) + "> <" +
               codificar_hex(QUtil::toUTF16(it->second), true) + ">\n";
    }
    cmap += std::to_string(n) + " beginbfchar\n" + bloco + "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CIDResource defineresource pop\nend\nend\n";
  return cmap;
}

// A TrueType program records its byte length in /Length1 and goes in as FontFile2; any other
// outlines go in as FontFile3 with /Subtype /OpenType. A failure to add the program stream is
// returned before any descriptor is made.
Resultado<QPDFObjectHandle> descritor(QPDF& documento, const FicheiroFonte& fonte,
                                      ContornosFonte contornos, const std::string& base,
                                      std::string programa) {
  auto dict_programa = QPDFObjectHandle::newDictionary();
  if (contornos == ContornosFonte::truetype) {
    dict_programa.replaceKey("/Length1", inteiro(static_cast<long long>(programa.size())));
  } else {
    dict_programa.replaceKey("/Subtype", nome("/OpenType"));
  }
  auto ficheiro = adicionar_stream(documento, dict_programa, std::move(programa));
  if (!ficheiro) return ficheiro;

  // Identity-H codes are glyph ids, not characters of a standard encoding.
  auto d = descritor_fonte(fonte, "/" + base, CodigosFonte::simbolicos);
  d.replaceKey(contornos == ContornosFonte::truetype ? "/FontFile2" : "/FontFile3", *ficheiro);
  return adicionar_objeto(documento, d);
}

}  // namespace

// `proximo_ponto_codigo` advances `posicao`; an invalid sequence yields no value and adds nothing.
std::u32string pontos_codigo(std::string_view utf8) {
  std::u32string saida;
  std::size_t posicao = 0;
  while (posicao < utf8.size()) {
    if (auto c = proximo_ponto_codigo(utf8, posicao)) saida += *c;
  }
  return saida;
}

Resultado<FonteIncorporada> incorporar_fonte_subconjunto(QPDF& documento,
                                                         const FicheiroFonte& fonte,
                                                         std::u32string_view caracteres) {
  std::map<char32_t, std::uint32_t> glifo_de;
  std::vector<std::uint32_t> glifos;
  // Repeated characters are looked up once; a character with no glyph, or mapped to glyph 0, is
  // left out of the subset and of `cid_de`.
  for (char32_t c : caracteres) {
    if (glifo_de.count(c)) continue;
    const auto g = fonte.glifo(c);
    if (!g || *g == 0) continue;
    glifo_de[c] = *g;
    glifos.push_back(*g);
  }
  // The outline check comes before subsetting, and both failures give the same message.
  const auto contornos = contornos_incorporaveis(fonte);
  if (!contornos) return falha(kFonteInvalida);
  auto s = subconjunto_fonte(fonte.bytes(), {.glifos = glifos, .sem_hinting = true});
  if (!s) return falha(kFonteInvalida);
  // `antigo_de_novo` holds the old glyph id at each new index, so {0, 37, 12} inverts to 37→1 and
  // 12→2; on a repeated old id, `emplace` keeps the first new id.
  std::map<std::uint32_t, std::uint16_t> novo_de_antigo;
  for (std::size_t novo = 0; novo < s->antigo_de_novo.size(); ++novo) {
    novo_de_antigo.emplace(s->antigo_de_novo[novo], static_cast<std::uint16_t>(novo));
  }

  FonteIncorporada resultado;
  std::map<std::uint16_t, char32_t> unicode_de_cid;
  // `glifo_de` is ordered by code point, so a glyph shared by several characters maps back to the
  // lowest one; a glyph that did not survive the subset drops its character.
  for (const auto& [c, g] : glifo_de) {
    const auto novo = novo_de_antigo.find(g);
    if (novo == novo_de_antigo.end()) continue;
    resultado.cid_de[c] = novo->second;
    unicode_de_cid.emplace(novo->second, c);  // the first character of a shared glyph
  }

  // The base name is taken from name-table entry 6 (empty when absent) together with the subset
  // program.
  const std::string base =
      nome_subconjunto(s->programa, nome_base_seguro(fonte.nome(6).value_or("")));
  const unsigned upem = fonte.unidades_por_em();
  auto larguras = QPDFObjectHandle::newArray();
  // Widths follow the new glyph order and are scaled to thousandths of an em: an advance of 1024
  // with 2048 units per em gives 500.
  for (auto antigo : s->antigo_de_novo) {
    larguras.appendItem(real(static_cast<float>(fonte.avanco(antigo) * 1000.0 / upem)));
  }
  auto desc = descritor(documento, fonte, *contornos, base, std::move(s->programa));
  if (!desc) return desc.erro_como_valor();

  auto info_sistema = QPDFObjectHandle::newDictionary();
  info_sistema.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
  info_sistema.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
  info_sistema.replaceKey("/Supplement", inteiro(0));
  auto cid = QPDFObjectHandle::newDictionary();
  cid.replaceKey("/Type", nome("/Font"));
  const bool truetype = *contornos == ContornosFonte::truetype;
  cid.replaceKey("/Subtype", nome(truetype ? "/CIDFontType2" : "/CIDFontType0"));
  cid.replaceKey("/BaseFont", nome("/" + base));
  cid.replaceKey("/CIDSystemInfo", info_sistema);
  cid.replaceKey("/FontDescriptor", *desc);
  // The form [0 [w0 w1 …]] assigns the widths to consecutive CIDs starting at 0, matching the new
  // glyph ids.
  cid.replaceKey("/W", QPDFObjectHandle::newArray({inteiro(0), larguras}));
  // CFF outlines that are not CID-keyed take the CIDs as glyph ids without a map.
  if (truetype) cid.replaceKey("/CIDToGIDMap", nome("/Identity"));
  // Made indirect so the Type0 font's DescendantFonts can refer to it.
  cid = adicionar_objeto(documento, cid);

  auto unicode =
      adicionar_stream(documento, QPDFObjectHandle::newDictionary(), mapa_unicode(unicode_de_cid));
  if (!unicode) return unicode.erro_como_valor();

  auto tipo0 = QPDFObjectHandle::newDictionary();
  tipo0.replaceKey("/Type", nome("/Font"));
  tipo0.replaceKey("/Subtype", nome("/Type0"));
  tipo0.replaceKey("/BaseFont", nome("/" + base));
  tipo0.replaceKey("/Encoding", nome("/Identity-H"));
  tipo0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cid}));
  tipo0.replaceKey("/ToUnicode", *unicode);
  resultado.fonte = adicionar_objeto(documento, tipo0);
  return resultado;
}

// Each CID is written high byte first, as Identity-H expects: CID 0x0102 gives the bytes 0x01
// 0x02.
std::string codificar_texto(const FonteIncorporada& fonte, std::string_view utf8) {
  std::string saida;
  for (char32_t c : pontos_codigo(utf8)) {
    const auto cid = fonte.cid_de.find(c);
    if (cid == fonte.cid_de.end()) continue;
    saida += static_cast<char>(cid->second >> 8);
    saida += static_cast<char>(cid->second & 0xFF);
  }
  return saida;
}

}  // namespace zavel::pdf
