/*
 * Forks a child to run test work and reports how it ended. morrer_no_ficheiro installs a hook on
 * the platform file layer that makes the calling process SIGKILL itself at a chosen call. The
 * hook's target and countdown are plain globals of that process.
 */
#include "apoio/processo_filho.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace zavel::teste {
namespace {

platform::OperacaoFicheiro operacao_fatal{};
int ocorrencia_fatal = 0;

int morrer_na_operacao(platform::OperacaoFicheiro operacao) {
  // Only matching operations count down: with ocorrencia 2, the second such call kills the
  // process.
  if (operacao == operacao_fatal && --ocorrencia_fatal == 0) ::raise(SIGKILL);
  return 0;
}

}  // namespace

FimFilho correr_num_filho(const std::function<bool()>& trabalho,
                          std::optional<std::chrono::microseconds> matar_apos) {
  const pid_t filho = ::fork();
  if (filho < 0) throw std::runtime_error("fork falhou");
  // _exit: the child leaves without running the parent's exit handlers or test teardown.
  if (filho == 0) ::_exit(trabalho() ? 0 : 1);
  int estado = 0;
  if (matar_apos) {
    const auto prazo = std::chrono::steady_clock::now() + *matar_apos;
    // waitpid has no timeout, so this polls every 100 µs; at the deadline the child is killed,
    // then reaped.
    while (::waitpid(filho, &estado, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= prazo) {
        ::kill(filho, SIGKILL);
        ::waitpid(filho, &estado, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  } else {
    ::waitpid(filho, &estado, 0);
  }
  // SIGKILL is reported as morto whether this process sent it or the child raised it itself.
  if (WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) return FimFilho::morto;
  return WIFEXITED(estado) && WEXITSTATUS(estado) == 0 ? FimFilho::sucesso : FimFilho::falha;
}

void morrer_no_ficheiro(platform::OperacaoFicheiro operacao, int ocorrencia) {
  operacao_fatal = operacao;
  ocorrencia_fatal = ocorrencia;
  platform::definir_gancho_ficheiros(&morrer_na_operacao);
}

}  // namespace zavel::teste
