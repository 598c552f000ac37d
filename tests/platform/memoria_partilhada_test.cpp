/*
 * Tests shared memory blocks. Bytes written into a new block and then sealed must be seen
 * unchanged through a second, duplicated descriptor opened as a received block. Receiving must
 * refuse a descriptor whose size is not sealed, and must close it when it does.
 */
#include "platform/memoria_partilhada.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::platform {
namespace {

// fcntl with F_GETFD fails with EBADF only when the number names no open descriptor, so this shows
// that a refused descriptor was closed.
bool descritor_fechado(int descritor) {
  return fcntl(descritor, F_GETFD) == -1 && errno == EBADF;
}

// A block as another process would receive it: a descriptor of its own.
Resultado<MemoriaPartilhada> recebido(const MemoriaPartilhada& bloco) {
  // dup gives abrir_recebida a descriptor number of its own to take over, while the original block
  // keeps its own.
  return MemoriaPartilhada::abrir_recebida(dup(bloco.descritor()));
}

TEST(MemoriaPartilhada, OQueSeEscreveESelaChegaAQuemRecebeODescritor) {
  // The first string is built with an explicit length of 16, so it keeps the bytes after its
  // embedded null; the empty string tests a block of size zero.
  for (const std::string& conteudo :
       {std::string("bytes \0 com nulo", 16), std::string(70000, 'z'), std::string()}) {
    auto bloco = MemoriaPartilhada::criar(conteudo.size());
    ASSERT_TRUE(bloco) << bloco.erro();
    ASSERT_EQ(bloco->tamanho(), conteudo.size());
    // For the empty block, memcpy is skipped, so its data pointer is never passed.
    if (!conteudo.empty()) std::memcpy(bloco->dados(), conteudo.data(), conteudo.size());
    ASSERT_TRUE(bloco->selar()) << conteudo.size();
    EXPECT_TRUE(bloco->vista() == conteudo) << conteudo.size();

    auto outro = recebido(*bloco);
    ASSERT_TRUE(outro) << outro.erro();
    EXPECT_EQ(outro->tamanho(), conteudo.size());
    EXPECT_TRUE(outro->vista() == conteudo) << conteudo.size();
    // Sealed: nobody can write into it or change its size any more.
    EXPECT_EQ(write(outro->descritor(), "x", 1), -1);
    EXPECT_EQ(ftruncate(outro->descritor(), 1), -1);
  }
}

TEST(MemoriaPartilhada, SoSeRecebeUmBlocoDeTamanhoSeladoEODescritorFicaFechado) {
  teste::PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "ficheiro", "conteúdo");
  auto por_selar = MemoriaPartilhada::criar(8);
  ASSERT_TRUE(por_selar);
  int tubo[2];
  ASSERT_EQ(pipe2(tubo, O_CLOEXEC), 0);
  close(tubo[1]);
  const int sem_selos = memfd_create("sem-selos", MFD_CLOEXEC);  // sealing not allowed at all
  ASSERT_GE(sem_selos, 0);

  struct Caso {
    const char* nome;
    int descritor;
  };
  // Refused, each for its own reason: an unsealed block, a block that cannot be sealed at all, a
  // regular file, and a pipe's read end.
  const Caso casos[] = {
      {"bloco por selar", dup(por_selar->descritor())},
      {"bloco sem selos", sem_selos},
      {"ficheiro regular", open((pasta / "ficheiro").c_str(), O_RDONLY | O_CLOEXEC)},
      {"tubo", tubo[0]},
  };
  for (const auto& caso : casos) {
    ASSERT_GE(caso.descritor, 0) << caso.nome;
    auto r = MemoriaPartilhada::abrir_recebida(caso.descritor);
    EXPECT_FALSE(r) << caso.nome;
    EXPECT_TRUE(descritor_fechado(caso.descritor)) << caso.nome;
  }

  // Sizes sealed, content still open to its writer: taken, and the writer's later bytes seen.
  ASSERT_TRUE(por_selar->fixar_tamanho());
  auto fixo = recebido(*por_selar);
  ASSERT_TRUE(fixo) << fixo.erro();
  // The write comes after the receiver opened its view, so seeing it proves both map the same
  // memory, not a copy.
  std::memcpy(por_selar->dados(), "12345678", 8);
  EXPECT_EQ(fixo->vista(), "12345678");
}

}  // namespace
}  // namespace zavel::platform
