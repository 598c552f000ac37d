#pragma once

// The bound of a number written into a PDF. Reals are kept as 32-bit floats and written in
// plain decimal: one of 2^31 or more comes out as an integer that readers refuse (PDF integers
// stop at 2^31 - 1), and one beyond a float's range as "inf". Infinities and NaN fail too.

#include <cmath>

namespace zavel::pdf {

inline bool cabe_em_numero_pdf(double valor) {
  // Tested before the rounding to float, which is undefined for a value beyond its range.
  if (!std::isfinite(valor) || std::fabs(valor) >= 2147483648.0) return false;
  return std::fabs(static_cast<float>(valor)) < 2147483648.0f;
}

}  // namespace zavel::pdf
