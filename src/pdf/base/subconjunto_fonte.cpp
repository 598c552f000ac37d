#include "pdf/base/subconjunto_fonte.hpp"

#include "pdf/base/harfbuzz_subconjunto.hpp"

namespace zavel::pdf {
namespace {

using hb::Blob;
using hb::Face;

constexpr char kFalhou[] = "Não foi possível reduzir a fonte aos glifos usados";

unsigned bandeiras(const PedidoSubconjunto& pedido) {
  unsigned b = HB_SUBSET_FLAGS_DEFAULT;
  if (pedido.sem_hinting) b |= HB_SUBSET_FLAGS_NO_HINTING;
  if (pedido.nomes_glifos) b |= HB_SUBSET_FLAGS_GLYPH_NAMES;
  if (pedido.contorno_notdef) b |= HB_SUBSET_FLAGS_NOTDEF_OUTLINE;
  return b;
}

}  // namespace

std::optional<ProgramaSubconjunto> subconjunto_fonte(std::string_view fonte,
                                                     const PedidoSubconjunto& pedido) {
  Blob blob(hb_blob_create(fonte.data(), static_cast<unsigned>(fonte.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  Face face(hb_face_create(blob.get(), 0));
  hb::Entrada entrada(hb_subset_input_create_or_fail());
  if (!entrada) return std::nullopt;
  hb_set_t* glifos = hb_subset_input_glyph_set(entrada.get());
  for (auto g : pedido.glifos) hb_set_add(glifos, g);
  hb_set_t* unicodes = hb_subset_input_unicode_set(entrada.get());
  for (char32_t c : pedido.caracteres) hb_set_add(unicodes, c);
  hb_subset_input_set_flags(entrada.get(), bandeiras(pedido));
  hb::largar_tabelas_de_layout(entrada.get());
  hb::Plano plano(hb_subset_plan_create_or_fail(face.get(), entrada.get()));
  if (!plano) return std::nullopt;
  Face resultado(hb_subset_plan_execute_or_fail(plano.get()));
  if (!resultado) return std::nullopt;
  Blob programa(hb_face_reference_blob(resultado.get()));
  unsigned tamanho = 0;
  const char* dados = hb_blob_get_data(programa.get(), &tamanho);
  if (dados == nullptr || tamanho == 0) return std::nullopt;

  ProgramaSubconjunto s;
  s.programa.assign(dados, tamanho);
  const unsigned total = hb_face_get_glyph_count(resultado.get());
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
