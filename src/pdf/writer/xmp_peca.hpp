#pragma once

// The XMP packet of a written piece: PDF/A-2b identification, the title, and the sheets'
// types and references under the piece's own namespace, which the packet also describes as
// a PDF/A extension schema (PDF/A-2 accepts no undescribed property).

#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/escritor_xmp.hpp"
#include "pdf/writer/payload_peca.hpp"

namespace zavel::pdf {

inline constexpr std::string_view NAMESPACE_PECA = "https://zavel.pt/ns/pdfa/1.0/";

// Each sheet's `tipoFolha`, XML-escaped, in sheet order.
std::vector<std::string> listar_tipos_folha_xml(const std::vector<FolhaPayload>& folhas);

// Every sheet's references, XML-escaped, sheet by sheet; empty entries kept.
std::vector<std::string> listar_referencias_xml(const std::vector<FolhaPayload>& folhas);

// The packet; it declares, after the piece's own schema, the extension schemas `esquemas`
// (those the external files declared for their pages' metadata).
std::string pacote_xmp_peca(std::string_view titulo, const std::vector<FolhaPayload>& folhas,
                            const std::vector<EsquemaExtensao>& esquemas = {});

}  // namespace zavel::pdf
