#pragma once

// Stamps drawn on the external pages of an export.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"
#include "pdf_export/fonte_carimbo.hpp"
#include "pdf_export/manifesto.hpp"
#include "pdf_export/navegacao.hpp"

namespace zavel::pdf_export {

// A font family name to a font file, or none.
using ResolverFonte = std::function<std::optional<std::filesystem::path>(std::string_view)>;

// Draws the stamp of every external page that has one; answers the warnings (a font that
// was not found) or the first error. Changes made before an error stay in the document.
// Family names are looked up in the program's and the system's font folders unless
// another resolver is given. What qpdf throws passes to the caller's boundary.
Resultado<std::vector<std::string>> aplicar_carimbos(QPDF& documento,
                                                     const std::vector<Pagina>& paginas,
                                                     const PaginasSaida& saida,
                                                     const std::atomic<bool>& cancelado,
                                                     const ResolverFonte& resolver = {});

// A font file parsed for stamping; the error is the parser's.
Resultado<FonteCarimbo> carregar_fonte_carimbo(std::string bytes);

}  // namespace zavel::pdf_export
