#pragma once

// The extension schemas a document's XMP packet declares (`pdfaExtension:schemas`). Other
// metadata streams of the file (a page's, an image's) may use the properties they declare:
// a packet that replaces the document's must declare them again.

#include <string_view>
#include <vector>

#include "pdf/base/escritor_xmp.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// The well-formed declarations of the packet, in order: each schema with its name, namespace
// and prefix, properties of name, value type, category (internal or external) and
// description, value types of type, namespace, prefix, description and fields; a schema with
// a missing, repeated or unknown entry is left out. Nothing from a packet that is not XML
// or holds a document type declaration.
std::vector<EsquemaExtensao> ler_esquemas_extensao(std::string_view pacote);

// Those of the document's metadata stream (the catalog's `Metadata`); nothing when there is
// none or it cannot be read.
std::vector<EsquemaExtensao> esquemas_extensao_do_documento(QPDF& documento);

// `novos` appended to `esquemas`, less those whose namespace is declared already.
void juntar_esquemas_extensao(std::vector<EsquemaExtensao>& esquemas,
                              const std::vector<EsquemaExtensao>& novos);

}  // namespace zavel::pdf
