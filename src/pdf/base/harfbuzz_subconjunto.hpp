#pragma once

// HarfBuzz handles owned by RAII, and the part of a subset's setup every PDF embedding shares.

#include <hb-subset.h>

#include <memory>

namespace zavel::pdf::hb {

struct LibertarBlob {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct LibertarFace {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct LibertarEntrada {
  void operator()(hb_subset_input_t* e) const { hb_subset_input_destroy(e); }
};
struct LibertarPlano {
  void operator()(hb_subset_plan_t* p) const { hb_subset_plan_destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, LibertarBlob>;
using Face = std::unique_ptr<hb_face_t, LibertarFace>;
using Entrada = std::unique_ptr<hb_subset_input_t, LibertarEntrada>;
using Plano = std::unique_ptr<hb_subset_plan_t, LibertarPlano>;

// A PDF viewer draws nominal glyphs: the layout tables are dead weight in an embedded font.
inline void largar_tabelas_de_layout(hb_subset_input_t* entrada) {
  hb_set_t* largar = hb_subset_input_set(entrada, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* t : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern"}) {
    hb_set_add(largar, hb_tag_from_string(t, 4));
  }
}

}  // namespace zavel::pdf::hb
