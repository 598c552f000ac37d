#include "platform/ficheiros.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <utility>

#include "apoio/falha_ficheiros.hpp"
#include "apoio/ficheiros_teste.hpp"
#include "platform/gravacao_substituicao.hpp"
#include "platform/temporarios_vivos.hpp"

namespace zavel::platform {
namespace {

TEST(Ficheiros, CriarExclusivoEscreverESubstituir) {
  teste::PastaTemporaria pasta;
  const auto novo = pasta / "novo";
  const auto destino = pasta / "destino";
  teste::escrever_ficheiro(destino, "antigo");

  auto ficheiro = criar_ficheiro_exclusivo(novo);
  ASSERT_TRUE(ficheiro.ok()) << ficheiro.erro();
  ASSERT_TRUE(escrever_tudo(*ficheiro, "novo conteúdo").ok());
  ASSERT_TRUE(sincronizar_ficheiro(*ficheiro).ok());
  ASSERT_TRUE(fechar_ficheiro(std::move(*ficheiro)).ok());

  auto segunda = criar_ficheiro_exclusivo(novo);
  ASSERT_FALSE(segunda.ok());
  EXPECT_EQ(segunda.erro(), "File exists");

  ASSERT_TRUE(substituir_ficheiro(novo, destino).ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "novo conteúdo");
  EXPECT_FALSE(std::filesystem::exists(novo));

  EXPECT_EQ(substituir_ficheiro(novo, destino).erro(), "No such file or directory");
  EXPECT_TRUE(remover_ficheiro(destino).ok());
  EXPECT_EQ(remover_ficheiro(destino).erro(), "No such file or directory");
  EXPECT_TRUE(sincronizar_pasta(pasta.caminho()).ok());
  EXPECT_TRUE(sincronizar_pasta("").ok());  // the current folder
}

// The two readers of a whole file: into a string, and into a memory block of its size.
using Leitor = Resultado<std::string> (*)(const std::filesystem::path&);
const std::pair<const char*, Leitor> kLeitores[] = {
    {"ler_ficheiro_inteiro",
     [](const std::filesystem::path& c) { return ler_ficheiro_inteiro(c); }},
    {"ler_ficheiro_para_memoria",
     [](const std::filesystem::path& c) -> Resultado<std::string> {
       auto bloco = ler_ficheiro_para_memoria(c);
       if (!bloco) return bloco.erro_como_valor();
       return std::string(bloco->vista());
     }},
};

TEST(Ficheiros, LerFicheiroInteiroSoDeFicheirosRegulares) {
  teste::PastaTemporaria pasta;
  std::string grande(300000, 'x');
  grande[12345] = '\0';
  teste::escrever_ficheiro(pasta / "grande", grande);
  teste::escrever_ficheiro(pasta / "vazio", "");
  // A FIFO with no writer must be refused at once, not waited on.
  ASSERT_EQ(::mkfifo((pasta / "fifo").c_str(), 0600), 0);
  for (const auto& [nome, ler] : kLeitores) {
    auto lido = ler(pasta / "grande");
    ASSERT_TRUE(lido.ok()) << nome << ": " << lido.erro();
    EXPECT_EQ(*lido, grande) << nome;
    EXPECT_EQ(*ler(pasta / "vazio"), "") << nome;
    // A file whose size says nothing of its content.
    EXPECT_EQ(*ler("/proc/self/cmdline"), teste::ler_ficheiro("/proc/self/cmdline")) << nome;
    EXPECT_EQ(ler(pasta.caminho()).erro(), "Is a directory") << nome;
    EXPECT_EQ(ler(pasta / "nada").erro(), "No such file or directory") << nome;
    EXPECT_EQ(ler(pasta / "fifo").erro(), "Invalid argument") << nome;
    EXPECT_EQ(ler(std::string("/dev/null")).erro(), "Invalid argument") << nome;
    teste::FalhaFicheiros falha(OperacaoFicheiro::ler, EIO);
    EXPECT_EQ(ler(pasta / "grande").erro(), "Input/output error") << nome;
  }
}

// A file that another program grows or cuts while it is read: the answer is what a reader to
// its end sees (as a reader into a string gives), never the size it had when opened.
std::filesystem::path ficheiro_mudado;
bool cortar_ficheiro = false;
int mudar_ao_ler(OperacaoFicheiro operacao) {
  if (operacao != OperacaoFicheiro::ler || ficheiro_mudado.empty()) return 0;
  if (cortar_ficheiro) {
    std::filesystem::resize_file(ficheiro_mudado, 1000);
  } else {
    std::ofstream(ficheiro_mudado, std::ios::app | std::ios::binary) << "mais bytes no fim";
  }
  ficheiro_mudado.clear();  // once
  return 0;
}

TEST(Ficheiros, LerParaMemoriaUmFicheiroQueMudaDeTamanho) {
  teste::PastaTemporaria pasta;
  const std::string inicial(200000, 'a');
  for (const bool cortar : {false, true}) {
    const auto caminho = pasta / "mudado";
    teste::escrever_ficheiro(caminho, inicial);
    ficheiro_mudado = caminho;
    cortar_ficheiro = cortar;
    definir_gancho_ficheiros(&mudar_ao_ler);
    auto bloco = ler_ficheiro_para_memoria(caminho);
    definir_gancho_ficheiros(nullptr);
    ASSERT_TRUE(bloco) << bloco.erro();
    EXPECT_TRUE(ficheiro_mudado.empty()) << "o ficheiro não mudou";
    const std::string esperado = teste::ler_ficheiro(caminho);
    EXPECT_EQ(esperado.size(), cortar ? 1000u : inicial.size() + 17) << cortar;
    EXPECT_EQ(bloco->tamanho(), esperado.size()) << cortar;
    EXPECT_TRUE(bloco->vista() == esperado) << cortar;
  }
}

TEST(Ficheiros, GravarSubstituindoGuardaAsPermissoesENaoDeixaTemporarios) {
  teste::PastaTemporaria pasta;
  const auto destino = pasta / "destino";
  teste::escrever_ficheiro(destino, "antigo");
  ::chmod(destino.c_str(), 0640);
  ASSERT_TRUE(gravar_ficheiro_substituindo(destino, "novo").ok());
  EXPECT_EQ(teste::ler_ficheiro(destino), "novo");
  struct stat info {};
  ASSERT_EQ(::stat(destino.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), std::vector<std::string>{"destino"});

  EXPECT_EQ(gravar_ficheiro_substituindo("", "x").erro(), "No such file or directory");
  EXPECT_EQ(gravar_ficheiro_substituindo(pasta.caminho(), "x").erro(), "Is a directory");
  EXPECT_EQ(gravar_ficheiro_substituindo(pasta / "falta" / "f", "x").erro(),
            "No such file or directory");
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), std::vector<std::string>{"destino"});
}

TEST(Ficheiros, DestinoSoDeLeituraNaoESubstituido) {
  teste::PastaTemporaria pasta;
  const auto destino = pasta / "destino";
  const auto novo = pasta / "novo";
  // Any write bit lets the file be replaced; none at all keeps it, even for root.
  const std::pair<mode_t, bool> casos[] = {{0444, false}, {0400, false}, {0, false},
                                           {0644, true},  {0200, true},  {0464, true}};
  for (const auto& [modo, substitui] : casos) {
    SCOPED_TRACE(modo);
    std::filesystem::remove(destino);
    teste::escrever_ficheiro(destino, "antigo");
    ::chmod(destino.c_str(), modo);
    teste::escrever_ficheiro(novo, "novo");
    auto r = substituir_ficheiro(novo, destino);
    EXPECT_EQ(r.ok(), substitui);
    if (!substitui) {
      EXPECT_EQ(r.erro(), "Permission denied");
    }
    ::chmod(destino.c_str(), 0644);
    EXPECT_EQ(teste::ler_ficheiro(destino), substitui ? "novo" : "antigo");
    std::filesystem::remove(novo);
  }
  // Through the temporary write too, which leaves nothing behind.
  teste::escrever_ficheiro(destino, "antigo");
  ::chmod(destino.c_str(), 0444);
  EXPECT_EQ(gravar_ficheiro_substituindo(destino, "novo").erro(), "Permission denied");
  EXPECT_EQ(teste::ler_ficheiro(destino), "antigo");
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), std::vector<std::string>{"destino"});
}

TEST(Ficheiros, CaminhoComNuloNuncaChegaAoSistema) {
  teste::PastaTemporaria pasta;
  const auto existente = pasta / "existente";
  teste::escrever_ficheiro(existente, "x");
  const std::filesystem::path cortado = existente.string() + std::string("\0outro", 6);
  EXPECT_EQ(ler_ficheiro_inteiro(cortado).erro(), "Invalid argument");
  EXPECT_EQ(criar_ficheiro_exclusivo(pasta / std::string("novo\0", 5)).erro(), "Invalid argument");
  EXPECT_EQ(remover_ficheiro(cortado).erro(), "Invalid argument");
  EXPECT_EQ(gravar_ficheiro_substituindo(cortado, "y").erro(), "Invalid argument");
  EXPECT_EQ(criar_pastas(pasta / std::string("sub\0x", 5)).erro(), "Invalid argument");
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), std::vector<std::string>{"existente"});
  EXPECT_EQ(teste::ler_ficheiro(existente), "x");
}

// A destination that a rename would turn into a regular file although it is none is refused
// before anything is written; a symbolic link is replaced by the new file, its target kept.
TEST(Ficheiros, GravarSubstituindoRecusaOQueNaoEFicheiroNemLigacao) {
  teste::PastaTemporaria pasta;
  const auto fifo = pasta / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(gravar_ficheiro_substituindo(fifo, "x").erro(), "Invalid argument");
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), std::vector<std::string>{"fifo"});

  const auto alvo = pasta / "alvo";
  const auto ligacao = pasta / "ligacao";
  teste::escrever_ficheiro(alvo, "alvo");
  std::filesystem::create_symlink(alvo, ligacao);
  ASSERT_TRUE(gravar_ficheiro_substituindo(ligacao, "novo").ok());
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(ligacao)));
  EXPECT_EQ(teste::ler_ficheiro(ligacao), "novo");
  EXPECT_EQ(teste::ler_ficheiro(alvo), "alvo");
}

// A file held under its lock is being written by some process; one without is left behind.
TEST(TemporariosVivos, SoOsMortosSaoRemovidos) {
  teste::PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "morto", "x");
  teste::escrever_ficheiro(pasta / "alvo", "x");
  std::filesystem::create_symlink(pasta / "alvo", pasta / "ligacao");
  std::filesystem::create_directory(pasta / "pasta");
  ASSERT_EQ(::mkfifo((pasta / "fifo").c_str(), 0600), 0);
  auto vivo = criar_temporario_vivo(pasta / "vivo");
  ASSERT_TRUE(vivo.ok() && vivo->has_value());
  // The lock outlives the writing descriptor's close, until the temporary is moved or removed.
  ASSERT_TRUE(fechar_ficheiro(std::move((*vivo)->ficheiro)).ok());

  const std::pair<const char*, bool> casos[] = {{"morto", true},    {"vivo", false},
                                                {"ligacao", false}, {"pasta", false},
                                                {"fifo", true},     {"falta", false}};
  for (const auto& [nome, removido] : casos) {
    SCOPED_TRACE(nome);
    auto r = remover_temporario_morto(pasta / nome);
    ASSERT_TRUE(r.ok()) << r.erro();
    EXPECT_EQ(*r, removido);
  }
  EXPECT_EQ(teste::nomes_em(pasta.caminho()),
            (std::vector<std::string>{"alvo", "ligacao", "pasta", "vivo"}));
  EXPECT_FALSE(criar_temporario_vivo(pasta / "alvo")->has_value());  // a taken name

  vivo->reset();  // the process that wrote it ends
  EXPECT_TRUE(*remover_temporario_morto(pasta / "vivo"));
}

// The temporaries of a destination's own name, a write's and a printed page's, that no process
// holds any more; nothing else beside it.
TEST(TemporariosVivos, VarridosAoLadoDoDestinoSoOsDoSeuNome) {
  teste::PastaTemporaria pasta;
  const std::pair<const char*, bool> casos[] = {
      {"doc.pdf.7.1.tmp", true},
      {"doc.pdf.7.2.tmp.pdf", true},
      {"doc.pdf.7.tmp.pdf", false},
      {"doc.pdf.7.2.pdf", false},
      {"doc.pdf.7.2.tmp.pdf.pdf", false},
      {"doc.pdf.x.2.tmp.pdf", false},
      {"doc.pdf.7.2.tmppdf", false},
      {"outro.pdf.7.2.tmp.pdf", false},
      {"doc.pdf", false},
  };
  for (const auto& [nome, varrido] : casos) teste::escrever_ficheiro(pasta / nome, "x");
  teste::FicheiroEmEscrita vivo(pasta / "doc.pdf.8.1.tmp.pdf", "em escrita");
  remover_temporarios_mortos_ao_lado(pasta / "doc.pdf");
  for (const auto& [nome, varrido] : casos) {
    EXPECT_EQ(std::filesystem::exists(pasta / nome), !varrido) << nome;
  }
  EXPECT_EQ(teste::ler_ficheiro(pasta / "doc.pdf.8.1.tmp.pdf"), "em escrita");
}

// Names already taken, in this process or by a temporary some other process left, are skipped.
TEST(Ficheiros, SubstituirComTemporarioTomaONomeLivreSeguinte) {
  teste::PastaTemporaria pasta;
  const auto destino = pasta / "destino";
  teste::escrever_ficheiro(pasta / "t1", "alheio");
  std::filesystem::create_directory(pasta / "t2");
  int n = 0;
  auto r = substituir_com_temporario({
      destino,
      [&] { return pasta / ("t" + std::to_string(++n)); },
      [](const FicheiroAberto& f) { return escrever_tudo(f, "novo"); },
      {},
      {},
  });
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(n, 3);
  EXPECT_EQ(teste::ler_ficheiro(destino), "novo");
  EXPECT_EQ(teste::ler_ficheiro(pasta / "t1"), "alheio");
  EXPECT_EQ(teste::nomes_em(pasta.caminho()), (std::vector<std::string>{"destino", "t1", "t2"}));
}

}  // namespace
}  // namespace zavel::platform
