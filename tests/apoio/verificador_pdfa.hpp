#pragma once

// The independent PDF/A-2b checker (a rule-by-rule reading of veraPDF's profile) run on a file.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zavel::teste {

struct VerificacaoPdfa {
  bool executado = false;  // false: the checker did not run or its output was unreadable
  std::string saida;       // what it printed, for failure messages
  // Rule id to the reasons given, one per failing place.
  std::map<std::string, std::vector<std::string>> regras_violadas;
};

VerificacaoPdfa verificar_pdfa(const std::filesystem::path& pdf);

}  // namespace zavel::teste
