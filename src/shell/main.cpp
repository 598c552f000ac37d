/*
 * Hands control to the shell's application runner and returns its exit status.
 */
#include "shell/arranque/arranque.hpp"

int main() {
  return zavel::shell::executar_aplicacao();
}
