#pragma once

// The one-shot answer of a print. The main-thread job and the print's completion each hold a
// reference; the first to answer is heard and later answers are dropped. When the last
// reference goes without any answer, the waiting side learns that too, instead of waiting
// forever.

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "comum/resultado.hpp"

namespace zavel::shell {

// None: every holder let go without answering.
using FimImpressao = std::optional<Resultado<void>>;

class RespostaImpressao {
 public:
  RespostaImpressao() = default;
  ~RespostaImpressao();
  RespostaImpressao(const RespostaImpressao&) = delete;
  RespostaImpressao& operator=(const RespostaImpressao&) = delete;

  // The slot shared by the answering sides, and the waiting side's end.
  static std::pair<std::shared_ptr<RespostaImpressao>, std::future<FimImpressao>> criar();

  // False when an earlier answer was already given (this one is dropped).
  bool responder(Resultado<void> resultado);

 private:
  std::mutex mutex_;
  std::optional<std::promise<FimImpressao>> envio_;
};

}  // namespace zavel::shell
