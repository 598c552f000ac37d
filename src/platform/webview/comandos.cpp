/*
 * Implements the one-shot responder and the framework's permission check for page commands. The
 * JSON and error overloads of Responder wrap their value into a Resultado<Resposta> and pass it to
 * the third overload. That overload takes the delivery out of the slot that all copies share, so
 * the page's promise is settled once. comando_autorizado checks the page before the command.
 */
#include "platform/webview/comandos.hpp"

#include <mutex>
#include <optional>

namespace zavel::webview {

struct Responder::Ranhura {
  std::mutex mutex;
  std::optional<Entrega> entrega;
};

Responder::Responder(Entrega entrega) : ranhura_(std::make_shared<Ranhura>()) {
  ranhura_->entrega = std::move(entrega);
}

void Responder::operator()(Resultado<JsonResposta> resposta) const {
  if (!resposta) {
    (*this)(resposta.erro_como_valor());
  } else {
    (*this)(Resultado<Resposta>(Resposta(std::move(resposta).valor())));
  }
}

void Responder::operator()(Erro erro) const {
  (*this)(Resultado<Resposta>(std::move(erro)));
}

void Responder::operator()(Resultado<Resposta> resposta) const {
  std::optional<Entrega> entrega;
  {
    std::lock_guard<std::mutex> trinco(ranhura_->mutex);
    // Swapping the delivery out under the lock lets only the first caller get it. Later calls find
    // the slot empty and do nothing. The delivery then runs outside the lock.
    entrega.swap(ranhura_->entrega);
  }
  if (entrega) (*entrega)(std::move(resposta));
}

std::string texto_comando_recusado(std::string_view comando) {
  return "command " + std::string(comando) + " not allowed for this window and origin";
}

bool comando_autorizado(const Permissoes& permissoes, std::string_view janela,
                        std::string_view origem, std::string_view comando) {
  // An unset pagina_permitida refuses every command.
  if (!permissoes.pagina_permitida || !permissoes.pagina_permitida(janela, origem)) return false;
  return comando == COMANDO_ESCUTAR || permissoes.comandos.contains(comando);
}

}  // namespace zavel::webview
