/*
 * Command bodies that take the PDF as base64 text, run analysis or PDF/A conversion through
 * executar_bloqueante, and return the JSON result or the prefixed error.
 */
#include "pdf/comandos_pdf.hpp"

#include "comum/tarefa_bloqueante.hpp"
#include "pdf/analise_pdf.hpp"
#include "pdf/conversao_pdfa.hpp"

namespace zavel::pdf {

Resultado<nlohmann::ordered_json> comando_analisar_pdf(const std::string& base64) {
  auto r = executar_bloqueante<ResultadoAnalisePdf>(
      [&base64] { return analisar_pdf_base64(base64); }, "A análise do PDF falhou: ");
  if (!r) return r.erro_como_valor();
  return para_json(*r);
}

Resultado<nlohmann::ordered_json> comando_converter_para_pdfa(const std::string& base64) {
  auto r = executar_bloqueante<ResultadoConversaoPdfa>(
      [&base64] { return converter_pdf_em_pdfa(base64); }, "A conversão PDF/A falhou: ");
  if (!r) return r.erro_como_valor();
  return para_json(*r);
}

}  // namespace zavel::pdf
