#pragma once

// The independent PDF/A-2b checker (a Python script kept outside the repository; CMake's cache
// variable ZAVEL_VERIFICADOR_PDFA names it) run on a file the program wrote.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zavel::teste {

struct VerificacaoPdfa {
  std::vector<std::string> regras;  // failed rule ids, sorted; empty when the file passes
  std::string razoes;               // one line per failure, for a test's message
};

// A file the checker cannot read gives the rule "erro". When the checker is absent this gives
// nothing and marks the running test skipped with the reason (the test's other checks still
// run, and any of them failing still fails it); with ZAVEL_EXIGIR_VERIFICADOR_PDFA=1 in the
// environment, as CI runs, the absence fails the test instead. A checker that is there but
// cannot run throws, and the test fails.
std::optional<VerificacaoPdfa> verificar_pdfa(const std::filesystem::path& pdf);

// The same for many files in one run of the checker, in their order.
std::optional<std::vector<VerificacaoPdfa>> verificar_pdfa_varios(
    const std::vector<std::filesystem::path>& pdfs);

// The same for bytes, written to a temporary file first.
std::optional<VerificacaoPdfa> verificar_pdfa_bytes(const std::string& pdf);

}  // namespace zavel::teste
