/*
 * Each deleter calls HarfBuzz's destroy function for its handle type, so the Blob, Face and Font
 * aliases drop their reference when reset or destroyed.
 */
#pragma once

// HarfBuzz handles owned by RAII.

#include <hb.h>

#include <memory>

namespace zavel::pdf::hb {

struct LibertarBlob {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct LibertarFace {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct LibertarFont {
  void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
using Blob = std::unique_ptr<hb_blob_t, LibertarBlob>;
using Face = std::unique_ptr<hb_face_t, LibertarFace>;
using Font = std::unique_ptr<hb_font_t, LibertarFont>;

}  // namespace zavel::pdf::hb
