/*
 * Each answer takes the optional promise out under the mutex, so only the first caller finds it
 * and sets it. The destructor sets none when nobody answered.
 */
#include "shell/impressao/resposta_impressao.hpp"

namespace zavel::shell {

std::pair<std::shared_ptr<RespostaImpressao>, std::future<FimImpressao>>
RespostaImpressao::criar() {
  auto resposta = std::make_shared<RespostaImpressao>();
  auto futuro = resposta->envio_.emplace().get_future();
  return {std::move(resposta), std::move(futuro)};
}

bool RespostaImpressao::responder(Resultado<void> resultado) {
  std::optional<std::promise<FimImpressao>> envio;
  {
    const std::lock_guard trinco(mutex_);
    // Leaves envio_ empty for later answers and the destructor; set_value runs outside the lock.
    envio.swap(envio_);
  }
  if (!envio) return false;
  envio->set_value(std::move(resultado));
  return true;
}

RespostaImpressao::~RespostaImpressao() {
  // None tells the waiting side that every holder let go without answering.
  if (envio_) envio_->set_value(std::nullopt);
}

}  // namespace zavel::shell
