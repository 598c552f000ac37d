// libFuzzer's entry for one target; ZAVEL_ALVO names the function of fuzz/alvos/alvos.hpp.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "alvos/alvos.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  zavel::fuzz::ZAVEL_ALVO(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
  return 0;
}
