#pragma once

// Bytes in a memory file that another process can map through its descriptor: file contents
// cross between the program and its web process this way, without a copy on either side.

#include <cstddef>
#include <string_view>

#include "comum/resultado.hpp"

namespace zavel::platform {

class MemoriaPartilhada {
 public:
  // A new writable block of `tamanho` zero bytes.
  static Resultado<MemoriaPartilhada> criar(std::size_t tamanho);
  // A block another process made and sent: takes `descritor` (closed on failure too). Only a
  // block whose size is sealed is taken, mapped read-only: one cut short under the mapping
  // would end the reader with a bus error.
  static Resultado<MemoriaPartilhada> abrir_recebida(int descritor);

  MemoriaPartilhada(MemoriaPartilhada&& outra) noexcept;
  MemoriaPartilhada& operator=(MemoriaPartilhada&& outra) noexcept;
  MemoriaPartilhada(const MemoriaPartilhada&) = delete;
  MemoriaPartilhada& operator=(const MemoriaPartilhada&) = delete;
  ~MemoriaPartilhada();

  // Null for an empty block; writable until `selar`.
  char* dados() { return dados_; }
  const char* dados() const { return dados_; }
  std::size_t tamanho() const { return tamanho_; }
  std::string_view vista() const { return {dados_, tamanho_}; }
  int descritor() const { return descritor_; }

  // The size may no longer change (done already: nothing to do); what the block holds still
  // may, and a mapping that writes into it stays valid.
  Resultado<void> fixar_tamanho() const;
  // Final: size and contents sealed, the mapping read-only. Nobody may still write into it.
  Resultado<void> selar();

 private:
  MemoriaPartilhada(int descritor, char* dados, std::size_t tamanho)
      : descritor_(descritor), dados_(dados), tamanho_(tamanho) {}
  void libertar();

  int descritor_ = -1;
  char* dados_ = nullptr;
  std::size_t tamanho_ = 0;
};

// For a process that must not map what it sends or takes (the web process: its script engine
// keeps byte arrays in memory of its own): a new memory file holding a copy of `bytes`, its
// size sealed, and the whole of a received one read into `destino`, which must be its size.
Resultado<int> memoria_com_copia(std::string_view bytes);
Resultado<void> ler_memoria_inteira(int descritor, char* destino, std::size_t tamanho);

}  // namespace zavel::platform
