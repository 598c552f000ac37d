#pragma once

#include <iostream>
#include <string>
#include <string_view>

namespace zavel::shell {

// One line on the standard error stream, written in one piece so that lines of several threads
// never interleave.
inline void escrever_linha_erro(std::string_view texto) {
  std::cerr << (std::string(texto) + "\n") << std::flush;
}

}  // namespace zavel::shell
