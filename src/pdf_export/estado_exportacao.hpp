#pragma once

// What an export job tells the page: its state, and the result of each exported manifest.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavel::pdf_export {

// The result of one exported manifest.
struct ResultadoExportacaoPdf {
  std::string caminho;  // the written file (the manifest's `saida`)
  std::uint64_t paginas = 0;
  std::uint64_t tamanhoBytes = 0;
  std::string conformidade;  // "PDF com avisos"
  std::vector<std::string> avisos;

  bool operator==(const ResultadoExportacaoPdf&) const = default;
};

inline constexpr const char* CONFORMIDADE_COM_AVISOS = "PDF com avisos";

// The state of one job; `resultado`, `resultados` and `erro` only in a final state.
struct EstadoExportacaoPdf {
  std::string fase = "na-fila";
  double progresso = 0.0;  // 0.0 to 1.0
  std::optional<std::string> erro;
  std::optional<ResultadoExportacaoPdf> resultado;                // the last manifest's
  std::optional<std::vector<ResultadoExportacaoPdf>> resultados;  // in manifest order

  bool operator==(const EstadoExportacaoPdf&) const = default;
};

// Phases of a job (kebab-case, as the page reads them).
inline constexpr const char* FASE_NA_FILA = "na-fila";
inline constexpr const char* FASE_A_LER_PDFS = "a-ler-pdfs";
inline constexpr const char* FASE_A_ADICIONAR_CARIMBOS = "a-adicionar-carimbos";
inline constexpr const char* FASE_A_CRIAR_INDICE = "a-criar-indice";
inline constexpr const char* FASE_A_GRAVAR = "a-gravar";
inline constexpr const char* FASE_CONCLUIDA = "concluida";
inline constexpr const char* FASE_ERRO = "erro";
inline constexpr const char* FASE_CANCELADA = "cancelada";

// The share of one manifest's work done when the pipeline reaches each phase.
inline constexpr double FRACAO_A_LER_PDFS = 0.05;
inline constexpr double FRACAO_A_ADICIONAR_CARIMBOS = 0.55;
inline constexpr double FRACAO_A_CRIAR_INDICE = 0.72;
inline constexpr double FRACAO_A_GRAVAR = 0.9;
inline constexpr double FRACAO_CONCLUIDA = 1.0;

}  // namespace zavel::pdf_export
