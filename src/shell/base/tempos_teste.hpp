#pragma once

// The program's own timers that the end-to-end tests may shorten, so that a case waits for the
// order of events rather than for the shipped times. Only the tests set these variables.

#include <chrono>

namespace zavel::shell {

// The close watchdog's wait (TEMPO_VIGIA_FECHO); when set, each watchdog also writes what it
// decided on standard error, for the tests to wait for.
inline constexpr char VARIAVEL_TESTE_VIGIA_FECHO[] = "ZAVEL_TESTE_VIGIA_FECHO_MS";
// The loading window's minimum time before the reveal (TEMPO_MINIMO_ECRA_CARREGAMENTO).
inline constexpr char VARIAVEL_TESTE_ECRA_CARREGAMENTO[] = "ZAVEL_TESTE_ECRA_CARREGAMENTO_MS";

// `padrao`, or the whole number of milliseconds in the environment variable `variavel` when it
// is shorter: a test can shorten a timer, never lengthen it, and an unset or malformed value
// leaves the shipped time.
std::chrono::milliseconds tempo_para_testes(const char* variavel, std::chrono::milliseconds padrao);

}  // namespace zavel::shell
