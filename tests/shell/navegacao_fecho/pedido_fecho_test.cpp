#include "shell/navegacao_fecho/pedido_fecho.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "shell/janela_falsa.hpp"

namespace zavel::shell {
namespace {

// A close request whose watchdog is kept, not started, so the test decides when it wakes.
struct Pedidos {
  EstadoPedidoFecho estado;
  teste::JanelaFalsa janela;
  std::vector<std::uint64_t> emitidos;
  std::vector<std::uint64_t> vigias;
  std::string falha_emissao;

  std::uint64_t pedir_fecho() {
    return tratar_pedido_fecho(estado,
                               AcoesPedidoFecho{[this](std::uint64_t n) -> Resultado<void> {
                                                  emitidos.push_back(n);
                                                  if (!falha_emissao.empty())
                                                    return falha(falha_emissao);
                                                  return {};
                                                },
                                                [this](std::uint64_t n) { vigias.push_back(n); }});
  }

  // The watchdog of request n wakes; gives whether it destroyed the window.
  bool acordar_vigia(std::uint64_t n) {
    std::chrono::nanoseconds dormiu{};
    const auto antes = janela.chamadas.size();
    vigiar_pedido_fecho(janela, estado, n, [&](std::chrono::nanoseconds d) { dormiu = d; });
    EXPECT_EQ(dormiu, std::chrono::seconds(5));
    return janela.chamadas.size() > antes;
  }
};

TEST(PedidoFecho, SemEscutaAVigiaDestroiAJanela) {
  Pedidos p;
  const auto n = p.pedir_fecho();
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(p.emitidos, std::vector<std::uint64_t>{1});
  EXPECT_EQ(p.vigias, std::vector<std::uint64_t>{1});
  EXPECT_TRUE(p.acordar_vigia(n));
  EXPECT_EQ(p.janela.chamadas, std::vector<std::string>{"destruir"});
  EXPECT_TRUE(p.estado.a_fechar);
}

TEST(PedidoFecho, ConfirmadoATempoAJanelaFica) {
  Pedidos p;
  const auto n = p.pedir_fecho();
  ASSERT_TRUE(confirmar_rececao_pedido_fecho(p.estado, n));
  EXPECT_FALSE(p.acordar_vigia(n));
  EXPECT_FALSE(p.estado.a_fechar);
}

TEST(PedidoFecho, SoAVigiaDoUltimoPedidoAge) {
  Pedidos p;
  const auto primeiro = p.pedir_fecho();
  const auto segundo = p.pedir_fecho();  // 3 s later: the wait restarts
  EXPECT_EQ(segundo, primeiro + 1);
  EXPECT_FALSE(p.acordar_vigia(primeiro));
  EXPECT_TRUE(p.acordar_vigia(segundo));
}

TEST(PedidoFecho, ComEscutaContaComoRecebidoEFicaAteFecharJanela) {
  Pedidos p;
  ASSERT_TRUE(registar_escuta_pedido_fecho(p.estado, true));
  const auto n = p.pedir_fecho();
  EXPECT_EQ(p.estado.pedido_confirmado, n);
  EXPECT_EQ(p.emitidos, std::vector<std::uint64_t>{n});  // the number the page confirms
  EXPECT_EQ(p.vigias, std::vector<std::uint64_t>{n});    // started all the same
  EXPECT_FALSE(p.acordar_vigia(n));
  ASSERT_TRUE(fechar_janela(p.janela, p.estado));
  EXPECT_EQ(p.janela.chamadas, std::vector<std::string>{"destruir"});
  EXPECT_TRUE(p.estado.a_fechar);
}

TEST(PedidoFecho, NavegacaoPermitidaFazAVigiaDesistirEApagaAsEscutas) {
  Pedidos p;
  std::atomic<bool> navegacao_em_curso{false};
  ASSERT_TRUE(registar_escuta_pedido_fecho(p.estado, true));
  const auto n = p.pedir_fecho();
  registar_navegacao_permitida(p.estado, navegacao_em_curso);
  EXPECT_TRUE(navegacao_em_curso);
  EXPECT_EQ(p.estado.escutas, 0u);
  EXPECT_EQ(p.estado.ultimo_pedido, n + 1);
  auto r = confirmar_rececao_pedido_fecho(p.estado, n);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erro(), "O pedido de fecho já não está ativo");
  EXPECT_EQ(p.estado.pedido_confirmado, n);  // unchanged
  EXPECT_FALSE(p.acordar_vigia(n));
}

TEST(PedidoFecho, JanelaJaAFecharNaoEDestruidaOutraVez) {
  Pedidos p;
  const auto n = p.pedir_fecho();
  ASSERT_TRUE(fechar_janela(p.janela, p.estado));
  EXPECT_FALSE(p.acordar_vigia(n));
  EXPECT_EQ(p.janela.chamadas, std::vector<std::string>{"destruir"});
}

TEST(PedidoFecho, EmissaoFalhadaAindaIniciaAVigia) {
  Pedidos p;
  p.falha_emissao = "sem páginas";
  testing::internal::CaptureStderr();
  const auto n = p.pedir_fecho();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Falha ao emitir pedido de fecho: sem páginas\n");
  EXPECT_EQ(p.vigias, std::vector<std::uint64_t>{n});
}

TEST(PedidoFecho, DestruicaoFalhadaRepoeAFechar) {
  Pedidos p;
  p.janela.falhas["destruir"] = "janela inexistente";
  const auto n = p.pedir_fecho();
  testing::internal::CaptureStderr();
  p.acordar_vigia(n);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Falha ao fechar janela após timeout: janela inexistente\n");
  EXPECT_FALSE(p.estado.a_fechar);

  auto r = fechar_janela(p.janela, p.estado);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erro(), "Não foi possível fechar a janela: janela inexistente");
  EXPECT_FALSE(p.estado.a_fechar);
}

TEST(EscutaPedidoFecho, RemoverMaisDoQueRegistarERecusado) {
  EstadoPedidoFecho estado;
  ASSERT_TRUE(registar_escuta_pedido_fecho(estado, true));
  ASSERT_TRUE(registar_escuta_pedido_fecho(estado, true));
  ASSERT_TRUE(registar_escuta_pedido_fecho(estado, false));
  ASSERT_TRUE(registar_escuta_pedido_fecho(estado, false));
  auto r = registar_escuta_pedido_fecho(estado, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erro(), "Não existe uma escuta de fecho para remover");
  EXPECT_EQ(estado.escutas, 0u);
}

// A page's registration counts only while the page is the one of the latest allowed
// navigation: one that arrives between a navigation's start and its document comes from the
// page being left, whose listeners went with the reset.
TEST(EscutaPedidoFecho, RegistoDaPaginaQueSaiEIgnorado) {
  struct Caso {
    const char* nome;
    bool documento_confirmado;  // the new page's document arrived before the registration
    bool parada;                // the navigation stopped before a document: the page stays
    std::uint64_t escutas;      // after the registration
  };
  for (const Caso& c :
       {Caso{"antes do documento", false, false, 0}, Caso{"depois do documento", true, false, 1},
        Caso{"navegação parada", false, true, 1}}) {
    SCOPED_TRACE(c.nome);
    Pedidos p;
    std::atomic<bool> navegacao_em_curso{false};
    registar_navegacao_permitida(p.estado, navegacao_em_curso);
    registar_pagina_atual(p.estado);  // the first page
    ASSERT_TRUE(registar_escuta_pedido_fecho(p.estado, true));
    registar_navegacao_permitida(p.estado, navegacao_em_curso);
    if (c.documento_confirmado || c.parada) registar_pagina_atual(p.estado);
    EXPECT_EQ(escuta_da_pagina_atual(p.estado), c.escutas == 1);
    ASSERT_TRUE(registar_escuta_pedido_fecho(p.estado, true));  // null also when ignored
    EXPECT_EQ(p.estado.escutas, c.escutas);
    // Nor does the page being left take one away.
    ASSERT_TRUE(registar_escuta_pedido_fecho(p.estado, false));
    EXPECT_EQ(p.estado.escutas, 0u);
    // So a close request is heard only when the page shown listens.
    ASSERT_TRUE(registar_escuta_pedido_fecho(p.estado, true));
    const auto n = p.pedir_fecho();
    EXPECT_EQ(p.acordar_vigia(n), c.escutas == 0);
  }
}

TEST(EscutaPedidoFecho, ConfirmarUmPedidoFuturoERecusado) {
  EstadoPedidoFecho estado;
  EXPECT_FALSE(confirmar_rececao_pedido_fecho(estado, 7));
  EXPECT_EQ(estado.pedido_confirmado, 0u);
}

}  // namespace
}  // namespace zavel::shell
