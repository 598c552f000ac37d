#include "apoio/falha_ficheiros.hpp"

#include <atomic>

namespace zavel::teste {
namespace {

// The hook is a plain function, so the fault it injects lives here; the export's clean-up
// calls it from a job's thread.
std::atomic<platform::OperacaoFicheiro> operacao_a_falhar{};
std::atomic<int> erro_a_dar{0};
std::atomic<bool> todas{true};
std::atomic<int> ocorrencias_ate_falhar{0};

int falhar(platform::OperacaoFicheiro operacao) {
  if (operacao != operacao_a_falhar.load()) return 0;
  if (todas.load()) return erro_a_dar.load();
  return ocorrencias_ate_falhar.fetch_sub(1) == 1 ? erro_a_dar.load() : 0;
}

}  // namespace

FalhaFicheiros::FalhaFicheiros(platform::OperacaoFicheiro operacao, int erro, int ocorrencia) {
  operacao_a_falhar.store(operacao);
  erro_a_dar.store(erro);
  todas.store(ocorrencia == 0);
  ocorrencias_ate_falhar.store(ocorrencia);
  platform::definir_gancho_ficheiros(&falhar);
}

FalhaFicheiros::~FalhaFicheiros() {
  platform::definir_gancho_ficheiros(nullptr);
}

}  // namespace zavel::teste
