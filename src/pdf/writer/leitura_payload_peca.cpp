/*
 * Each reader hands its value to `json::ler`, which follows the field tables declared in the
 * header; the three list readers read whole arrays.
 */
#include "pdf/writer/leitura_payload_peca.hpp"

namespace zavel::pdf {

Resultado<ExportarPecaPayload> ler_exportar_peca_payload(const json::Json& valor) {
  return json::ler<ExportarPecaPayload>(valor);
}

Resultado<std::vector<FolhaPayload>> ler_folha_payload(const json::Json& valor) {
  return json::ler<std::vector<FolhaPayload>>(valor);
}

Resultado<std::vector<TextoPayload>> ler_texto_payload(const json::Json& valor) {
  return json::ler<std::vector<TextoPayload>>(valor);
}

Resultado<std::vector<ItemIndicePayload>> ler_item_indice_payload(const json::Json& valor) {
  return json::ler<std::vector<ItemIndicePayload>>(valor);
}

}  // namespace zavel::pdf
