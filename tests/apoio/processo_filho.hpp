#pragma once

// Work run in a forked child process, to see what a process killed part-way leaves behind.

#include <chrono>
#include <functional>
#include <optional>

#include "platform/ficheiros.hpp"

namespace zavel::teste {

enum class FimFilho { sucesso, falha, morto };

// The child runs `trabalho` and exits with 0 when it answers true. With `matar_apos`, this
// process kills the child (SIGKILL) once that long has passed, unless it ended before. The
// answer: killed by SIGKILL (from here or by itself), else its own answer (any other end
// counts as a failure).
FimFilho correr_num_filho(const std::function<bool()>& trabalho,
                          std::optional<std::chrono::microseconds> matar_apos = std::nullopt);

// For a child: the process kills itself (SIGKILL) at the n-th call (1 is the first) of one
// operation of the platform file layer, before that call is made.
void morrer_no_ficheiro(platform::OperacaoFicheiro operacao, int ocorrencia);

}  // namespace zavel::teste
