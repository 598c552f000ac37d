#include "platform/webview/ligacao_direta.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/memoria_partilhada.hpp"

namespace zavel::webview {
namespace {

// Runs the default main context until `feito` holds.
template <class F>
void esperar_que(F feito) {
  while (!feito()) g_main_context_iteration(nullptr, TRUE);
}

struct Extremo {
  std::vector<Trama> recebidas;
  int fechos = 0;
  std::shared_ptr<LigacaoDireta> ligacao;

  explicit Extremo(int socket) {
    ligacao = LigacaoDireta::abrir(
        socket, [this](Trama t) { recebidas.push_back(std::move(t)); }, [this] { ++fechos; });
  }
};

std::string conteudo_de(std::size_t tamanho, char semente) {
  std::string texto(tamanho, '\0');
  for (std::size_t i = 0; i < tamanho; ++i)
    texto[i] = static_cast<char>(semente + i * 31 + i / 977);
  return texto;
}

TEST(LigacaoDireta, TramasChegamPelaOrdemAtravesDeUmSocketCheioEDeConteudosLongos) {
  int par[2];
  ASSERT_TRUE(criar_par_ligacao(par));
  Extremo programa(par[0]);
  Extremo pagina(par[1]);

  // Far more than the socket holds at once, so most wait in the sender's queue; a content
  // too long for a packet; a block with its memory file.
  constexpr int kTramas = 400;
  for (int i = 0; i < kTramas; ++i) {
    ASSERT_TRUE(pagina.ligacao->enviar(
        Trama{TipoTrama::pedido, static_cast<std::uint64_t>(i), conteudo_de(40000, char(i)), {}}));
  }
  const std::string longo = conteudo_de(3 * 1024 * 1024 + 7, 'x');
  ASSERT_TRUE(pagina.ligacao->enviar(Trama{TipoTrama::texto, 9999, longo, {}}));
  auto bloco = platform::MemoriaPartilhada::criar(5000);
  ASSERT_TRUE(bloco);
  std::fill_n(bloco->dados(), 5000, 'b');
  ASSERT_TRUE(bloco->selar());
  ASSERT_TRUE(pagina.ligacao->enviar(
      Trama{TipoTrama::bloco, 7, {}, platform::FicheiroAberto(dup(bloco->descritor()))}));
  ASSERT_TRUE(pagina.ligacao->enviar(Trama{TipoTrama::evento, 0, "", {}}));

  esperar_que([&] { return programa.recebidas.size() == kTramas + 3; });
  for (int i = 0; i < kTramas; ++i) {
    const Trama& t = programa.recebidas[static_cast<std::size_t>(i)];
    ASSERT_EQ(t.tipo, TipoTrama::pedido);
    ASSERT_EQ(t.numero, static_cast<std::uint64_t>(i));
    ASSERT_EQ(t.conteudo, conteudo_de(40000, char(i)));
    ASSERT_FALSE(t.descritor.aberto());
  }
  const Trama& texto = programa.recebidas[kTramas];
  EXPECT_EQ(texto.numero, 9999u);
  EXPECT_TRUE(texto.conteudo == longo);
  EXPECT_FALSE(texto.descritor.aberto());
  Trama& recebido = programa.recebidas[kTramas + 1];
  ASSERT_EQ(recebido.tipo, TipoTrama::bloco);
  auto aberto = platform::MemoriaPartilhada::abrir_recebida(recebido.descritor.largar());
  ASSERT_TRUE(aberto);
  EXPECT_EQ(aberto->vista(), std::string(5000, 'b'));
  EXPECT_EQ(programa.recebidas[kTramas + 2].tipo, TipoTrama::evento);
  EXPECT_EQ(programa.fechos + pagina.fechos, 0);
}

// Packets that no side sends: the receiver closes the connection once and takes nothing.
TEST(LigacaoDireta, PacoteMalFormadoFechaALigacao) {
  struct Caso {
    const char* nome;
    std::string pacote;
    bool com_descritor;
  };
  auto cabecalho = [](char tipo, char em_memoria) {
    std::string c(16, '\0');
    c[0] = tipo;
    c[1] = em_memoria;
    return c;
  };
  const Caso casos[] = {
      {"curto demais", "pb", false},
      {"tipo desconhecido", cabecalho('z', 0) + "x", false},
      {"bloco sem descritor", cabecalho('b', 0), false},
      {"descritor num pedido", cabecalho('p', 0) + "texto", true},
      {"conteudo em memoria sem descritor", cabecalho('t', 1), false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    int par[2];
    ASSERT_TRUE(criar_par_ligacao(par));
    Extremo programa(par[0]);
    const int extra = caso.com_descritor ? dup(0) : -1;
    const std::string_view partes[1] = {caso.pacote};
    ASSERT_GE(enviar_pacote(par[1], partes, extra), 0);
    if (extra >= 0) close(extra);
    esperar_que([&] { return programa.fechos > 0; });
    EXPECT_EQ(programa.fechos, 1);
    EXPECT_TRUE(programa.recebidas.empty());
    EXPECT_FALSE(programa.ligacao->aberta());
    EXPECT_FALSE(programa.ligacao->enviar(Trama{TipoTrama::texto, 1, "x", {}}));
    close(par[1]);
  }
}

// The other end gone: told once; a handler may drop the last reference while it runs.
TEST(LigacaoDireta, FimDoOutroLadoAvisaUmaVezMesmoQuandoOAvisoLargaALigacao) {
  int par[2];
  ASSERT_TRUE(criar_par_ligacao(par));
  int fechos = 0;
  std::vector<std::uint64_t> numeros;
  std::shared_ptr<LigacaoDireta> programa;
  programa = LigacaoDireta::abrir(
      par[0],
      [&](Trama t) {
        numeros.push_back(t.numero);
        programa.reset();  // the last reference, while its frames are still being read
      },
      [&] { ++fechos; });
  auto pagina = LigacaoDireta::abrir(
      par[1], [](Trama) {}, [] {});
  ASSERT_TRUE(pagina->enviar(Trama{TipoTrama::pedido, 1, "a", {}}));
  ASSERT_TRUE(pagina->enviar(Trama{TipoTrama::pedido, 2, "b", {}}));
  esperar_que([&] { return !programa; });
  EXPECT_EQ(numeros, std::vector<std::uint64_t>{1});

  int outro[2];
  ASSERT_TRUE(criar_par_ligacao(outro));
  auto restante = LigacaoDireta::abrir(
      outro[0], [](Trama) {}, [&] { ++fechos; });
  close(outro[1]);
  esperar_que([&] { return fechos > 0; });
  EXPECT_EQ(fechos, 1);
  EXPECT_FALSE(restante->aberta());
}

}  // namespace
}  // namespace zavel::webview

namespace zavel::webview {
namespace {

std::size_t descritores_abertos() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// The other end is gone before this side has read its going: the send fails, the connection
// closes, and the handler that drops the last reference does not pull it from under the send.
TEST(LigacaoDireta, EnvioQueFalhaFechaMesmoQuandoOAvisoLargaALigacao) {
  int par[2];
  ASSERT_TRUE(criar_par_ligacao(par));
  int fechos = 0;
  std::shared_ptr<LigacaoDireta> programa;
  programa = LigacaoDireta::abrir(
      par[0], [](Trama) {},
      [&] {
        ++fechos;
        programa.reset();
      });
  close(par[1]);
  LigacaoDireta* ligacao = programa.get();
  EXPECT_FALSE(ligacao->enviar(Trama{TipoTrama::texto, 1, "x", {}}));
  EXPECT_EQ(fechos, 1);
  EXPECT_FALSE(programa);
}

// What the other side can make this side hold is bounded: each case closes the connection
// once, takes nothing, and leaves no descriptor open.
TEST(LigacaoDireta, OQueOOutroLadoFazSegurarTemLimite) {
  auto memoria = [](std::size_t tamanho, bool selada) {
    auto d = platform::criar_memoria(tamanho);
    EXPECT_TRUE(d);
    if (selada) {
      EXPECT_TRUE(platform::fixar_tamanho_memoria(*d));
    }
    return *d;
  };
  // A text frame whose content is said to be in the memory file `d`.
  auto enviar_em_memoria = [](int outro, int d) {
    std::string cabecalho(16, '\0');
    cabecalho[0] = 't';
    cabecalho[1] = 1;
    const std::string_view partes[1] = {cabecalho};
    EXPECT_GE(enviar_pacote(outro, partes, d), 0);
    close(d);
  };
  struct Caso {
    const char* nome;
    std::function<void(int outro, LigacaoDireta& programa)> fazer;
  };
  const Caso casos[] = {
      {"conteudo num ficheiro cujo tamanho pode mudar",
       [&](int outro, LigacaoDireta&) { enviar_em_memoria(outro, memoria(100, false)); }},
      {"conteudo maior do que o limite",
       [&](int outro, LigacaoDireta&) {
         // Sparse: costs no memory.
         enviar_em_memoria(outro, memoria(std::size_t{3} << 30, true));
       }},
      {"pacote vazio com um descritor",
       [&](int outro, LigacaoDireta&) {
         const int d = memoria(10, true);
         ASSERT_GE(enviar_pacote(outro, {}, d), 0);
         close(d);
       }},
  };
  // The main context makes its own wake-up descriptor on first use: made before counting.
  g_main_context_iteration(nullptr, FALSE);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::size_t antes = descritores_abertos();
    int par[2];
    ASSERT_TRUE(criar_par_ligacao(par));
    Extremo programa(par[0]);
    caso.fazer(par[1], *programa.ligacao);
    esperar_que([&] { return programa.fechos > 0; });
    EXPECT_EQ(programa.fechos, 1);
    EXPECT_TRUE(programa.recebidas.empty());
    close(par[1]);
    EXPECT_EQ(descritores_abertos(), antes);
  }
}

}  // namespace
}  // namespace zavel::webview

namespace zavel::webview {
namespace {

// A side that stops reading for a while (a busy page) and then reads again gets every answer,
// in order, and the connection stays open; meanwhile the answering side stops taking its
// requests once what waits for it passes the bounds, so what it holds stays bounded.
TEST(LigacaoDireta, UmLadoQueDeixaDeLerERetomaRecebeTudo) {
  int par[2];
  ASSERT_TRUE(criar_par_ligacao(par));
  auto memoria = platform::MemoriaPartilhada::criar(10);
  ASSERT_TRUE(memoria);
  ASSERT_TRUE(memoria->selar());
  const int bloco = memoria->descritor();

  bool pagina_le = false;
  std::vector<Trama> recebidas;
  int fechos = 0;
  auto pagina = LigacaoDireta::abrir(
      par[1], [&](Trama t) { recebidas.push_back(std::move(t)); }, [&] { ++fechos; },
      {false, [&] { return pagina_le; }});
  // Each request answered with a block and the answer that names it, as the program does.
  std::shared_ptr<LigacaoDireta> programa;
  std::size_t pedidos = 0;
  std::size_t maior_fila = 0;
  programa = LigacaoDireta::abrir(
      par[0],
      [&](Trama t) {
        ++pedidos;
        programa->enviar(
            Trama{TipoTrama::bloco, t.numero, {}, platform::FicheiroAberto(dup(bloco))});
        programa->enviar(Trama{TipoTrama::bloco_resposta, t.numero, "1 10", {}});
        maior_fila = std::max(maior_fila, programa->fila().descritores);
      },
      [&] { ++fechos; }, {true, nullptr});

  // Far more requests than any bound of the answering side.
  constexpr std::size_t kPedidos = 3000;
  for (std::size_t i = 0; i < kPedidos; ++i) {
    ASSERT_TRUE(pagina->enviar(Trama{TipoTrama::pedido, i, "pedido", {}}));
  }
  esperar_que([&] { return !programa->a_ler(); });
  EXPECT_LT(pedidos, kPedidos);
  const std::size_t retidos = programa->fila().descritores;

  pagina_le = true;
  pagina->retomar();
  esperar_que([&] { return recebidas.size() == 2 * kPedidos || fechos > 0; });
  EXPECT_EQ(fechos, 0);
  EXPECT_TRUE(programa->aberta());
  EXPECT_TRUE(pagina->aberta());
  ASSERT_EQ(recebidas.size(), 2 * kPedidos);
  for (std::size_t i = 0; i < kPedidos; ++i) {
    ASSERT_EQ(recebidas[2 * i].tipo, TipoTrama::bloco);
    ASSERT_EQ(recebidas[2 * i].numero, i);
    ASSERT_TRUE(recebidas[2 * i].descritor.aberto());
    ASSERT_EQ(recebidas[2 * i + 1].tipo, TipoTrama::bloco_resposta);
    ASSERT_EQ(recebidas[2 * i + 1].numero, i);
  }
  // What it held while not read: the bound and the last turn's answers, not the 3000.
  EXPECT_LE(maior_fila, retidos + 2);
  EXPECT_LT(maior_fila, std::size_t{200});
}

// The reading held back by its owner (requests being run, blocks not taken) resumes when told.
TEST(LigacaoDireta, LeituraRetidaPeloDonoRetomaQuandoOsPedidosAcabam) {
  int par[2];
  ASSERT_TRUE(criar_par_ligacao(par));
  std::size_t em_curso = 0;
  std::vector<std::uint64_t> lidos;
  std::shared_ptr<LigacaoDireta> programa;
  programa = LigacaoDireta::abrir(
      par[0],
      [&](Trama t) {
        lidos.push_back(t.numero);
        ++em_curso;
      },
      [] {}, {true, [&] { return em_curso < 4; }});
  Extremo pagina(par[1]);
  for (std::uint64_t i = 0; i < 10; ++i) {
    ASSERT_TRUE(pagina.ligacao->enviar(Trama{TipoTrama::pedido, i, "x", {}}));
  }
  esperar_que([&] { return !programa->a_ler(); });
  EXPECT_EQ(lidos.size(), 4u);
  em_curso = 0;
  programa->retomar();
  esperar_que([&] { return lidos.size() >= 8; });
  esperar_que([&] { return !programa->a_ler(); });
  EXPECT_EQ(lidos.size(), 8u);
  em_curso = 0;
  programa->retomar();
  esperar_que([&] { return lidos.size() == 10; });
  EXPECT_EQ(lidos, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(pagina.fechos, 0);
}

}  // namespace
}  // namespace zavel::webview
