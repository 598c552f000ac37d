#include "pdf/comandos_pdf.hpp"

#include "comum/tarefa_bloqueante.hpp"
#include "pdf/analise_pdf.hpp"

namespace zavel::pdf {

Resultado<nlohmann::ordered_json> comando_analisar_pdf(const std::string& base64) {
  auto r = executar_bloqueante<ResultadoAnalisePdf>(
      [&base64] { return analisar_pdf_base64(base64); }, "A análise do PDF falhou: ");
  if (!r) return r.erro_como_valor();
  return para_json(*r);
}

}  // namespace zavel::pdf
