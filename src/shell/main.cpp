#include "shell/arranque.hpp"

int main() {
  return zavel::shell::executar_aplicacao();
}
