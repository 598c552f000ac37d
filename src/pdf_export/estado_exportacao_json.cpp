/*
 * Builds the JSON texts of a manifest's result, a job's state and the progress event by plain
 * string concatenation in a fixed key order; only string values go through nlohmann::json, for
 * escaping. serializar_evento_progresso wraps serializar_estado_exportacao, which embeds
 * serializar_resultado_exportacao for `resultado` and once per element of `resultados`. An absent
 * optional field leaves its key out.
 */
#include "pdf_export/estado_exportacao_json.hpp"

#include <nlohmann/json.hpp>

#include "comum/numeros.hpp"

namespace zavel::pdf_export {
namespace {

// Standard escapes; bytes that are not UTF-8 (system error texts, file names) become U+FFFD
// rather than failing the whole answer.
std::string texto_json(std::string_view texto) {
  return nlohmann::json(std::string(texto))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A JSON array of the elements, each written by `escrever`.
template <class T, class F>
std::string lista_json(const std::vector<T>& elementos, F escrever) {
  // An empty vector gives "[]", so a result with no warnings still carries "avisos":[].
  std::string json = "[";
  for (std::size_t i = 0; i < elementos.size(); ++i) {
    if (i > 0) json += ',';
    json += escrever(elementos[i]);
  }
  return json + ']';
}

}  // namespace

std::string formatar_progresso(double progresso) {
  std::string texto = formatar_decimal(progresso);
  // A text made only of digits and a sign, such as "1", gets ".0" and becomes "1.0"; "0.05"
  // already holds a point and is kept as it is.
  if (texto.find_first_not_of("-0123456789") == std::string::npos) texto += ".0";
  return texto;
}

std::string serializar_resultado_exportacao(const ResultadoExportacaoPdf& resultado) {
  std::string json = "{\"caminho\":" + texto_json(resultado.caminho);
  json += ",\"paginas\":" + std::to_string(resultado.paginas);
  json += ",\"tamanhoBytes\":" + std::to_string(resultado.tamanhoBytes);
  json += ",\"conformidade\":" + texto_json(resultado.conformidade);
  json += ",\"avisos\":" + lista_json(resultado.avisos, texto_json);
  return json + '}';
}

std::string serializar_estado_exportacao(const EstadoExportacaoPdf& estado) {
  std::string json = "{\"fase\":" + texto_json(estado.fase);
  json += ",\"progresso\":" + formatar_progresso(estado.progresso);
  // `erro`, `resultado` and `resultados` are tested separately, so any mix of them may appear.
  if (estado.erro) json += ",\"erro\":" + texto_json(*estado.erro);
  if (estado.resultado)
    json += ",\"resultado\":" + serializar_resultado_exportacao(*estado.resultado);
  if (estado.resultados) {
    json += ",\"resultados\":" + lista_json(*estado.resultados, serializar_resultado_exportacao);
  }
  return json + '}';
}

std::string serializar_evento_progresso(std::string_view id_tarefa,
                                        const EstadoExportacaoPdf& estado) {
  return "{\"idTarefa\":" + texto_json(id_tarefa) +
         ",\"estado\":" + serializar_estado_exportacao(estado) + '}';
}

}  // namespace zavel::pdf_export
