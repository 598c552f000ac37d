#pragma once

// Wall time and peak resident memory, for the plain benchmark programs.

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zavel::bench {

inline double segundos_desde(std::chrono::steady_clock::time_point inicio) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// Peak resident set of the process so far, in MiB.
inline double memoria_maxima_mib() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return static_cast<double>(uso.ru_maxrss) / 1024.0;
}

inline std::string ler_ficheiro(const std::filesystem::path& caminho) {
  std::ifstream entrada(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(entrada), {});
}

inline void escrever_ficheiro(const std::filesystem::path& caminho, const std::string& bytes) {
  std::ofstream(caminho, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zavel::bench
