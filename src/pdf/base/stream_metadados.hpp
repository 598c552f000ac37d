#pragma once

// The document's XMP packet as the catalog's metadata stream (`Type` Metadata, `Subtype` XML).

#include <string>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// How the stream holds the packet: by the stream compression rule, or as plain text.
enum class GuardarMetadados { comprimido, tal_como_esta };

// Adds the metadata stream holding `pacote` and sets it as the catalog's `Metadata`. Fails,
// adding nothing, when the catalog is not a dictionary.
Resultado<void> adicionar_metadados_xmp(QPDF& documento, std::string pacote,
                                        GuardarMetadados guardar);

}  // namespace zavel::pdf
