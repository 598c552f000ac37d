#pragma once

// The independent PDF/A-2b checker (a Python script beside the repository) run on a file the
// program wrote.

#include <filesystem>
#include <string>
#include <vector>

namespace zavel::teste {

struct VerificacaoPdfa {
  std::vector<std::string> regras;  // failed rule ids, sorted; empty when the file passes
  std::string razoes;               // one line per failure, for a test's message
};

// A file the checker cannot read gives the rule "erro". The checker must be there: when it
// cannot be run this throws, and the test fails.
VerificacaoPdfa verificar_pdfa(const std::filesystem::path& pdf);

// The same for many files in one run of the checker, in their order.
std::vector<VerificacaoPdfa> verificar_pdfa_varios(const std::vector<std::filesystem::path>& pdfs);

// The same for bytes, written to a temporary file first.
VerificacaoPdfa verificar_pdfa_bytes(const std::string& pdf);

}  // namespace zavel::teste
