#pragma once

// The last step before a document is saved as PDF/A-2b: output intent with the embedded
// sRGB profile, XMP metadata, document information, file identifier and catalog entries.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/escritor_xmp.hpp"
#include "pdf/base/intencao_saida.hpp"
#include "pdf/base/metadados.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// Changes the document in place. After an error it may hold some of the additions already:
// the caller discards it. The new XMP packet declares again the extension schemas of the
// packet it replaces and those of `esquemas` (the files a document was made from declared
// them for metadata streams it still holds).
Resultado<void> aplicar_pdfa(QPDF& documento, const Metadados& metadados,
                             const std::vector<EsquemaExtensao>& esquemas = {});

void preencher_markinfo(QPDFObjectHandle dicionario);

// Pieces exposed for the written-piece packet and for tests.
struct DatasPdfa {
  std::string xmp;  // 2026-03-05T09:04:07Z
  std::string pdf;  // D:20260305090407
};
Resultado<DatasPdfa> datas_do_relogio();
std::string pacote_xmp(const Metadados& metadados, const std::string& data_xmp,
                       const std::vector<EsquemaExtensao>& esquemas = {});

}  // namespace zavel::pdf
