#pragma once

// The system clock in UTC, which tests can fix to a known instant.

#include <cstdint>

namespace zavel {

// Nanoseconds since 1970-01-01T00:00:00Z, truncated to the clock's 100-nanosecond
// resolution; negative before 1970.
std::int64_t ler_relogio_ns();

// While alive, ler_relogio_ns answers the given instant (rounded down to 100 ns).
class RelogioFixo {
 public:
  explicit RelogioFixo(std::int64_t ns_desde_1970);
  ~RelogioFixo();
  RelogioFixo(const RelogioFixo&) = delete;
  RelogioFixo& operator=(const RelogioFixo&) = delete;
};

}  // namespace zavel
