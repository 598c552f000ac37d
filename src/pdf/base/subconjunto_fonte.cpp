#include "pdf/base/subconjunto_fonte.hpp"

#include "pdf/base/harfbuzz_subconjunto.hpp"

namespace zavel::pdf {
namespace {

using hb::Blob;
using hb::Face;

constexpr char kFalhou[] = "Não foi possível reduzir a fonte aos glifos usados";

}  // namespace

Resultado<std::string> subconjunto_por_caracteres(std::string_view fonte,
                                                  std::u32string_view caracteres) {
  Blob blob(hb_blob_create(fonte.data(), static_cast<unsigned>(fonte.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  Face face(hb_face_create(blob.get(), 0));
  hb::Entrada entrada(hb_subset_input_create_or_fail());
  if (!entrada) return falha(kFalhou);
  hb_set_t* unicodes = hb_subset_input_unicode_set(entrada.get());
  for (char32_t c : caracteres) hb_set_add(unicodes, c);
  hb_subset_input_set_flags(entrada.get(),
                            HB_SUBSET_FLAGS_GLYPH_NAMES | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  hb::largar_tabelas_de_layout(entrada.get());
  Face resultado(hb_subset_or_fail(face.get(), entrada.get()));
  if (!resultado) return falha(kFalhou);
  Blob programa(hb_face_reference_blob(resultado.get()));
  unsigned tamanho = 0;
  const char* dados = hb_blob_get_data(programa.get(), &tamanho);
  if (dados == nullptr || tamanho == 0) return falha(kFalhou);
  return std::string(dados, tamanho);
}

}  // namespace zavel::pdf
