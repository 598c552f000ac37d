#pragma once

// Export temporaries: their name prefix, and the names that running saves are still writing,
// which a job's clean-up must leave alone although they carry the prefix.

#include <string>
#include <string_view>

namespace zavel::pdf_export {

// Every export temporary's name begins with this; a job's clean-up looks for it.
inline constexpr std::string_view PREFIXO_TEMPORARIO_EXPORTACAO = ".zaveldor-tmp-";

// A save registers its temporary before creating it and releases it once the file has been
// moved over the destination or removed. Names are unique within the process (pid and
// counter), so the file name alone identifies the temporary whatever form its folder takes.
void registar_temporario_em_uso(std::string_view caminho);
void libertar_temporario_em_uso(std::string_view caminho);
bool temporario_em_uso(std::string_view caminho);

// Registers for the length of a scope.
class TemporarioEmUso {
 public:
  explicit TemporarioEmUso(std::string caminho);
  ~TemporarioEmUso();
  TemporarioEmUso(const TemporarioEmUso&) = delete;
  TemporarioEmUso& operator=(const TemporarioEmUso&) = delete;

 private:
  std::string caminho_;
};

}  // namespace zavel::pdf_export
