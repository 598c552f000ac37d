#pragma once

// Streams that arrive stored without any filter are written deflated, as a plain page merge
// writes them: what a reader sees is the same, the file is smaller.

#include "pdf/base/qpdf.hpp"

namespace zavel::pdf_export {

// Every stream of the document without `Filter` (metadata streams aside, which PDF/A wants
// readable as they are) gets its data deflated with `Filter` /FlateDecode, by the stream
// compression rule: only when that saves more than 19 bytes. A stream whose data cannot be
// read is left as it is, for the save to report.
void comprimir_streams_sem_filtro(QPDF& documento);

}  // namespace zavel::pdf_export
