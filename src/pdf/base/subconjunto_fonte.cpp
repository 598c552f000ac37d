/*
 * Cuts a font program down with HarfBuzz. The request's glyph ids and characters fill the subset
 * input, the request's booleans set the flags, the layout tables are dropped, and a plan is built
 * and executed on face 0. The result is the new font's bytes together with a table that maps each
 * new glyph id back to its original id. subconjunto_por_caracteres wraps this for a request made
 * only of characters.
 */
#include "pdf/base/subconjunto_fonte.hpp"

#include <hb-subset.h>

#include <memory>

#include "pdf/base/harfbuzz.hpp"

namespace zavel::pdf {
namespace {

using hb::Blob;
using hb::Face;

// These deleters let unique_ptr destroy the input and the plan on every early return.
struct LibertarEntrada {
  void operator()(hb_subset_input_t* e) const { hb_subset_input_destroy(e); }
};
struct LibertarPlano {
  void operator()(hb_subset_plan_t* p) const { hb_subset_plan_destroy(p); }
};
using Entrada = std::unique_ptr<hb_subset_input_t, LibertarEntrada>;
using Plano = std::unique_ptr<hb_subset_plan_t, LibertarPlano>;

constexpr char kFalhou[] = "Não foi possível reduzir a fonte aos glifos usados";

unsigned bandeiras(const PedidoSubconjunto& pedido) {
  unsigned b = HB_SUBSET_FLAGS_DEFAULT;
  if (pedido.sem_hinting) b |= HB_SUBSET_FLAGS_NO_HINTING;
  if (pedido.nomes_glifos) b |= HB_SUBSET_FLAGS_GLYPH_NAMES;
  if (pedido.contorno_notdef) b |= HB_SUBSET_FLAGS_NOTDEF_OUTLINE;
  return b;
}

// A PDF viewer draws nominal glyphs: the layout tables are dead weight in an embedded font.
void largar_tabelas_de_layout(hb_subset_input_t* entrada) {
  hb_set_t* largar = hb_subset_input_set(entrada, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* t : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern"}) {
    hb_set_add(largar, hb_tag_from_string(t, 4));
  }
}

}  // namespace

std::optional<ProgramaSubconjunto> subconjunto_fonte(std::string_view fonte,
                                                     const PedidoSubconjunto& pedido) {
  // The read-only blob borrows fonte's bytes, so fonte must outlive the blob and the face. The
  // subset's bytes are copied into s.programa before the function returns.
  Blob blob(hb_blob_create(fonte.data(), static_cast<unsigned>(fonte.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  Face face(hb_face_create(blob.get(), 0));
  Entrada entrada(hb_subset_input_create_or_fail());
  if (!entrada) return std::nullopt;
  hb_set_t* glifos = hb_subset_input_glyph_set(entrada.get());
  for (auto g : pedido.glifos) hb_set_add(glifos, g);
  hb_set_t* unicodes = hb_subset_input_unicode_set(entrada.get());
  for (char32_t c : pedido.caracteres) hb_set_add(unicodes, c);
  hb_subset_input_set_flags(entrada.get(), bandeiras(pedido));
  largar_tabelas_de_layout(entrada.get());
  Plano plano(hb_subset_plan_create_or_fail(face.get(), entrada.get()));
  if (!plano) return std::nullopt;
  Face resultado(hb_subset_plan_execute_or_fail(plano.get()));
  if (!resultado) return std::nullopt;
  Blob programa(hb_face_reference_blob(resultado.get()));
  unsigned tamanho = 0;
  const char* dados = hb_blob_get_data(programa.get(), &tamanho);
  // An empty or missing blob counts as a failed subset.
  if (dados == nullptr || tamanho == 0) return std::nullopt;

  ProgramaSubconjunto s;
  s.programa.assign(dados, tamanho);
  const unsigned total = hb_face_get_glyph_count(resultado.get());
  // New ids with no entry in the plan's map stay 0. For example, if the plan keeps old ids 0, 5
  // and 9 and numbers them 0, 1 and 2, the vector becomes {0, 5, 9}.
  s.antigo_de_novo.assign(total, 0);
  const hb_map_t* inverso = hb_subset_plan_new_to_old_glyph_mapping(plano.get());
  for (unsigned novo = 0; novo < total; ++novo) {
    if (hb_map_has(inverso, novo)) s.antigo_de_novo[novo] = hb_map_get(inverso, novo);
  }
  return s;
}

Resultado<std::string> subconjunto_por_caracteres(std::string_view fonte,
                                                  std::u32string_view caracteres) {
  // HarfBuzz maps the characters to their glyphs through the font's own character map.
  auto s = subconjunto_fonte(
      fonte, {.caracteres = caracteres, .nomes_glifos = true, .contorno_notdef = true});
  if (!s) return falha(kFalhou);
  return std::move(s->programa);
}

}  // namespace zavel::pdf
