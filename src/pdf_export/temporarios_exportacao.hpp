#pragma once

// The name prefix of export temporaries. A save holds its temporary alive (locked) while it
// writes it, so a job's clean-up, in this process or any other, removes only the ones left
// behind (platform/temporarios_vivos.hpp).

#include <string_view>

namespace zavel::pdf_export {

// Every export temporary's name begins with this; a job's clean-up looks for it.
inline constexpr std::string_view PREFIXO_TEMPORARIO_EXPORTACAO = ".zaveldor-tmp-";

}  // namespace zavel::pdf_export
