/*
 * Turns the export commands' arguments into jobs and answers queries about those jobs.
 * exportar_pdf and exportar_lote read manifests and pass them as one list to iniciar, which queues
 * a single job and answers its id. estado_exportacao and cancelar_exportacao find the job by id
 * and then lock its state. A state query copies the state while the lock is held and serializes
 * the copy after the lock is released. A cancel only sets the job's atomic flag, and only while
 * holding the lock.
 */
#include "pdf_export/comandos_exportacao.hpp"

#include "json/argumentos.hpp"
#include "pdf_export/estado_exportacao_json.hpp"
#include "pdf_export/leitura_manifesto.hpp"

namespace zavel::pdf_export {
namespace {

Resultado<nlohmann::ordered_json> iniciar(const AppExportacao& app,
                                          std::vector<Manifesto> manifestos) {
  // If queuing fails, that error is the answer.
  auto id = enfileirar_exportacao(app, std::move(manifestos));
  if (!id) return id.erro_como_valor();
  return nlohmann::ordered_json(*id);
}

}  // namespace

Resultado<nlohmann::ordered_json> exportar_pdf(const AppExportacao& app,
                                               const json::Json& manifesto) {
  auto lido = ler_manifesto(manifesto);
  if (!lido) return falha(json::texto_argumento_invalido("exportar_pdf", "manifesto", lido.erro()));
  std::vector<Manifesto> manifestos;
  manifestos.push_back(std::move(lido).valor());
  return iniciar(app, std::move(manifestos));
}

Resultado<nlohmann::ordered_json> exportar_lote(const AppExportacao& app,
                                                const json::Json& lista_de_manifestos) {
  auto lidos = json::ler<std::vector<Manifesto>>(lista_de_manifestos);
  if (!lidos) {
    return falha(
        json::texto_argumento_invalido("exportar_lote", "listaDeManifestos", lidos.erro()));
  }
  // An empty list is refused here, before any job is queued.
  if (lidos->empty()) return falha(std::string(TEXTO_LOTE_VAZIO));
  return iniciar(app, std::move(lidos).valor());
}

Resultado<nlohmann::ordered_json> estado_exportacao(const std::string& id_tarefa) {
  auto tarefa = procurar_tarefa_exportacao(id_tarefa, "Não foi possível consultar as exportações");
  if (!tarefa) return tarefa.erro_como_valor();
  EstadoExportacaoPdf copia;
  {
    auto estado = (*tarefa)->estado.bloquear();
    if (!estado) return falha("Não foi possível consultar o estado da exportação");
    copia = **estado;
  }
  // The serialized text is parsed back into ordered JSON, so the answer keeps the serializer's key
  // order.
  return nlohmann::ordered_json::parse(serializar_estado_exportacao(copia));
}

Resultado<nlohmann::ordered_json> cancelar_exportacao(const std::string& id_tarefa) {
  constexpr const char* texto = "Não foi possível cancelar a exportação";
  auto tarefa = procurar_tarefa_exportacao(id_tarefa, texto);
  if (!tarefa) return tarefa.erro_como_valor();
  auto estado = (*tarefa)->estado.bloquear();
  if (!estado) return falha(texto);
  (*tarefa)->cancelado.store(true);
  return nlohmann::ordered_json(nullptr);
}

}  // namespace zavel::pdf_export
