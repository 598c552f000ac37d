/*
 * Command bodies that read their arguments, run the PDF work through executar_bloqueante with an
 * error prefix, and turn the result into JSON. The analysis and conversion commands take the
 * received PDF by value and move it into the task. The export commands first read their JSON
 * arguments and fail before any work starts if one is missing or malformed.
 */
#include "pdf/comandos/comandos_pdf.hpp"

#include "comum/tarefa_bloqueante.hpp"
#include "json/argumentos.hpp"
#include "pdf/analise_pdf.hpp"
#include "pdf/conversao_pdfa.hpp"
#include "pdf/writer/gravar_peca.hpp"
#include "pdf/writer/leitura_payload_peca.hpp"

namespace zavel::pdf {

// The work owns the PDF, and with it the memory its bytes lie in, while qpdf reads them.
Resultado<nlohmann::ordered_json> comando_analisar_pdf(ConteudoRecebido pdf) {
  auto r = executar_bloqueante<ResultadoAnalisePdf>(
      [pdf = std::move(pdf)]() mutable { return analisar_pdf_recebido(std::move(pdf)); },
      "A análise do PDF falhou: ");
  // A failure from the blocking task is returned as this command's error.
  if (!r) return r.erro_como_valor();
  return para_json(*r);
}

Resultado<nlohmann::ordered_json> comando_converter_para_pdfa(ConteudoRecebido pdf) {
  auto r = executar_bloqueante<ResultadoConversaoPdfa>(
      [pdf = std::move(pdf)]() mutable { return converter_pdf_recebido_em_pdfa(std::move(pdf)); },
      "A conversão PDF/A falhou: ");
  if (!r) return r.erro_como_valor();
  return para_json(*r);
}

Resultado<nlohmann::ordered_json> comando_exportar_peca_escrita_pdfa(
    const nlohmann::json& argumentos) {
  constexpr char kComando[] = "exportar_peca_escrita_pdfa";
  // The payload is parsed by ler_exportar_peca_payload; a parse error returns before any writing
  // begins.
  auto peca = json::ler_argumento_com(argumentos, kComando, "payload", ler_exportar_peca_payload);
  if (!peca) return peca.erro_como_valor();
  auto r = executar_bloqueante<std::string>(
      [peca = std::move(peca).valor()]() mutable { return gravar_peca_pdf(std::move(peca)); },
      "A exportação PDF/A falhou: ");
  if (!r) return r.erro_como_valor();
  // The single written path becomes a JSON string.
  return nlohmann::ordered_json(*r);
}

Resultado<nlohmann::ordered_json> comando_exportar_lote_processo_pdfa(
    const nlohmann::json& argumentos) {
  constexpr char kComando[] = "exportar_lote_processo_pdfa";
  auto pecas =
      json::ler_argumento<std::vector<ExportarPecaPayload>>(argumentos, kComando, "payloads");
  if (!pecas) return pecas.erro_como_valor();
  // Both arguments are read before the task runs, so a bad pastaDestino fails without writing any
  // piece.
  auto pasta = json::ler_argumento<std::string>(argumentos, kComando, "pastaDestino");
  if (!pasta) return pasta.erro_como_valor();
  auto r = executar_bloqueante<std::vector<std::string>>(
      [pecas = std::move(pecas).valor(), pasta = std::move(pasta).valor()]() mutable {
        return gravar_lote_pecas(std::move(pecas), pasta);
      },
      "A exportação do lote falhou: ");
  if (!r) return r.erro_como_valor();
  // The paths become a JSON array, in the order gravar_lote_pecas returns them.
  return nlohmann::ordered_json(*r);
}

}  // namespace zavel::pdf
