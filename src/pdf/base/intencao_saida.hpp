#pragma once

// The PDF/A output intent: the sRGB intent a document receives around an ICC profile, the
// header check every profile goes through, and the rule that a document which already
// declares a PDF/A output intent for the colours it uses (a CMYK file for print, say) keeps
// it: replacing it by sRGB would leave its DeviceCMYK content without a matching intent. Where
// it cannot stay (a file appended to a written piece), the pages name its CMYK profile
// themselves.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::recursos {
// The published sRGB IEC61966-2.1 profile (3,144 bytes), compiled into the program.
extern const std::span<const std::uint8_t> PERFIL_SRGB_EMBUTIDO;
}  // namespace zavel::recursos

namespace zavel::pdf {

using recursos::PERFIL_SRGB_EMBUTIDO;

std::string perfil_srgb_embutido();

// The fields of an ICC profile's header an output intent depends on.
struct CabecalhoIcc {
  unsigned versao = 0;  // major version
  std::string classe;   // device class: "mntr", "prtr", "scnr"...
  std::string espaco;   // data colour space: "RGB ", "CMYK", "GRAY"...

  // Only a display or a printer profile describes an output condition.
  bool de_saida() const { return classe == "mntr" || classe == "prtr"; }
  // 3 for RGB, 4 for CMYK, 1 for grey, 0 for any other space.
  int componentes() const;
};

// The header of an ICC profile of versions 2 to 4 (PDF/A takes no other; version 5 is another
// format): at least 128 bytes with the signature "acsp" at byte 36. None otherwise.
std::optional<CabecalhoIcc> ler_cabecalho_icc(std::string_view perfil);

// How the profile's stream holds its bytes: by the stream compression rule, or exactly as
// given (no filter).
enum class GuardarPerfil { comprimido, tal_como_esta };

// Adds the profile stream (`N` 3, `Alternate` DeviceRGB) and the sRGB output intent that
// refers to it (`S` GTS_PDFA1), in that order, and returns the intent. The catalog is left
// alone.
Resultado<QPDFObjectHandle> adicionar_intencao_srgb(QPDF& documento, std::string perfil,
                                                    GuardarPerfil guardar);

// Sets `intencao` as the catalog's only output intent.
Resultado<void> definir_intencao_unica(QPDF& documento, QPDFObjectHandle intencao);

// The catalog's output intent that can stay: `S` GTS_PDFA1, a `DestOutputProfile` stream
// holding a valid ICC profile (version 2 to 4, class monitor or printer, RGB, CMYK or grey,
// `N` as many components), and no device colour on the pages with another number of
// components (grey goes with any). Nothing otherwise.
std::optional<QPDFObjectHandle> intencao_pdfa_a_manter(QPDF& documento);

// For a document whose first PDF/A output intent has a valid CMYK profile: every resource
// dictionary in force where the pages use DeviceCMYK (and that maps it to no Default space)
// receives `DefaultCMYK`, an ICCBased space over that intent's own profile stream, one space
// for the whole document. Its pages then keep what their CMYK means once another document's
// intent is the only one (a file appended to a written piece). Any other document, and one
// whose catalog or profile cannot be read, is left as it is.
void tornar_cmyk_independente(QPDF& documento);

}  // namespace zavel::pdf
