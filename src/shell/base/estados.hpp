#pragma once

// The shell's shared states, created by setup and living until the process ends.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "comum/mutex_envenenavel.hpp"
#include "shell/base/operacoes_janela.hpp"

namespace zavel::shell {

// The host of the start address, behind a reader-writer lock (read by the navigation policy,
// replaced by alterar_url_destino).
struct DominioAutorizado {
  explicit DominioAutorizado(std::string d) : dominio(std::move(d)) {}
  mutable std::shared_mutex trinco;
  std::string dominio;
};

struct EstadoPedidoFecho {
  std::atomic<std::uint64_t> escutas{0};
  std::atomic<std::uint64_t> ultimo_pedido{0};
  std::atomic<std::uint64_t> pedido_confirmado{0};
  std::atomic<bool> a_fechar{false};
  // Page generations: the latest allowed navigation of the main window, and the one whose
  // page is shown now. They differ while a navigation is on its way to its document.
  std::atomic<std::uint64_t> geracao_navegacao{0};
  std::atomic<std::uint64_t> geracao_pagina{0};
};

struct DadosArranque {
  // Stored whenever the destination is marked loaded.
  std::shared_ptr<OperacoesJanela> janela_principal;
  std::optional<std::string> versao_velto;
  std::optional<std::chrono::steady_clock::time_point> inicio_ecra_carregamento;
  bool ecra_carregamento_pronto = false;
  bool destino_carregado = false;
  bool apresentacao_agendada = false;
  bool versao_comunicada = false;
};

// One mutex over the whole record.
using EstadoArranque = MutexEnvenenavel<DadosArranque>;

// The three above, made once by setup: registered with the framework for the commands that
// look them up by type, and handed to the hooks that use them.
struct EstadosPartilhados {
  std::shared_ptr<DominioAutorizado> dominio;
  std::shared_ptr<EstadoPedidoFecho> fecho;
  std::shared_ptr<EstadoArranque> arranque;
};

// Held by the handlers (in the screens' context), not registered: shared by the navigation
// policy and the navigation-completion handler, and the once-flag of the main window's reveal.
struct FlagsArranque {
  std::atomic<bool> navegacao_em_curso{false};
  std::atomic<bool> apresentacao_feita{false};
};

}  // namespace zavel::shell
