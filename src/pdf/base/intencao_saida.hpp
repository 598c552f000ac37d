#pragma once

// A document that already declares a PDF/A output intent for the colours it uses (a CMYK
// file for print, say) keeps it: replacing it by sRGB would leave its DeviceCMYK content
// without a matching intent.

#include <optional>

#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// The catalog's output intent that can stay: `S` GTS_PDFA1, a `DestOutputProfile` stream
// holding a valid ICC profile (version 2 to 4, class monitor or printer, RGB, CMYK or grey,
// `N` as many components), and no device colour on the pages with another number of
// components (grey goes with any). Nothing otherwise.
std::optional<QPDFObjectHandle> intencao_pdfa_a_manter(QPDF& documento);

}  // namespace zavel::pdf
