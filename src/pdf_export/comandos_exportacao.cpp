#include "pdf_export/comandos_exportacao.hpp"

#include "pdf_export/estado_exportacao_json.hpp"
#include "pdf_export/tarefas_exportacao.hpp"

namespace zavel::pdf_export {

Resultado<nlohmann::ordered_json> estado_exportacao(const std::string& id_tarefa) {
  auto tarefa = procurar_tarefa_exportacao(id_tarefa, "Não foi possível consultar as exportações");
  if (!tarefa) return tarefa.erro_como_valor();
  EstadoExportacaoPdf copia;
  {
    auto estado = (*tarefa)->estado.bloquear();
    if (!estado) return falha("Não foi possível consultar o estado da exportação");
    copia = **estado;
  }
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
