#include "pdf/comandos/comandos_pdf.hpp"

#include "comum/tarefa_bloqueante.hpp"
#include "json/argumentos.hpp"
#include "pdf/analise_pdf.hpp"
#include "pdf/conversao_pdfa.hpp"
#include "pdf/writer/gravar_peca.hpp"
#include "pdf/writer/leitura_payload_peca.hpp"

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

Resultado<nlohmann::ordered_json> comando_exportar_peca_escrita_pdfa(
    const nlohmann::json& argumentos) {
  constexpr char kComando[] = "exportar_peca_escrita_pdfa";
  auto peca = json::ler_argumento_com(argumentos, kComando, "payload", ler_exportar_peca_payload);
  if (!peca) return peca.erro_como_valor();
  auto r = executar_bloqueante<std::string>(
      [peca = std::move(peca).valor()]() mutable { return gravar_peca_pdf(std::move(peca)); },
      "A exportação PDF/A falhou: ");
  if (!r) return r.erro_como_valor();
  return nlohmann::ordered_json(*r);
}

Resultado<nlohmann::ordered_json> comando_exportar_lote_processo_pdfa(
    const nlohmann::json& argumentos) {
  constexpr char kComando[] = "exportar_lote_processo_pdfa";
  auto pecas =
      json::ler_argumento<std::vector<ExportarPecaPayload>>(argumentos, kComando, "payloads");
  if (!pecas) return pecas.erro_como_valor();
  auto pasta = json::ler_argumento<std::string>(argumentos, kComando, "pastaDestino");
  if (!pasta) return pasta.erro_como_valor();
  auto r = executar_bloqueante<std::vector<std::string>>(
      [pecas = std::move(pecas).valor(), pasta = std::move(pasta).valor()]() mutable {
        return gravar_lote_pecas(std::move(pecas), pasta);
      },
      "A exportação do lote falhou: ");
  if (!r) return r.erro_como_valor();
  return nlohmann::ordered_json(*r);
}

}  // namespace zavel::pdf
