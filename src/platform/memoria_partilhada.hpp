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

// The same memory files by their descriptors, for a process that must not map them (the web
// process: its script engine keeps byte arrays in memory of its own, so blocks are copied in
// and out a slice at a time): a new file of `tamanho` bytes; a slice written or read at
// `posicao` (all of it, or a failure); the size sealed; the size of a file.
Resultado<int> criar_memoria(std::size_t tamanho);
Resultado<void> escrever_memoria(int descritor, std::string_view bytes, std::size_t posicao);
Resultado<void> ler_memoria(int descritor, char* destino, std::size_t tamanho, std::size_t posicao);
Resultado<void> fixar_tamanho_memoria(int descritor);
Resultado<std::size_t> tamanho_memoria(int descritor);

}  // namespace zavel::platform
