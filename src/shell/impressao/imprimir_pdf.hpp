#pragma once

// The command that prints the calling window's page to a PDF file. The body creates a temporary
// file beside the destination (a new file of its own, held alive as the file writes'
// temporaries are, see platform/temporarios_vivos.hpp); the window renders into it; the body
// checks it is a PDF, flushes it and moves it over the destination in one step, so the
// destination is either untouched or complete.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "comum/resultado.hpp"
#include "json/textos.hpp"
#include "shell/impressao/opcoes_impressao.hpp"
#include "shell/impressao/resposta_impressao.hpp"

namespace zavel::shell {

inline constexpr std::string_view kComandoImprimirParaPdf = "imprimir_para_pdf";

// What the main-thread job receives: where to write, the page in millimetres, and the slot
// through which it (or the print's completion) answers.
struct PedidoImpressao {
  // The temporary's name beside the destination, created and held by the body.
  std::filesystem::path temporario;
  // The path the job writes to: the very file the body created, whatever its name comes to
  // lead to meanwhile (another file or a link put there is never written). Valid until the
  // job answers.
  std::filesystem::path escrita;
  double larguraMm = 0;
  double alturaMm = 0;
  double margensMm = 0;
  bool imprimirFundos = true;
  std::shared_ptr<RespostaImpressao> resposta;
};

// Posts the job to the main thread for the calling window; an error when it cannot be posted.
using IniciarImpressao = std::function<Resultado<void>(PedidoImpressao)>;

// The body, run on a worker: waits for the print's answer without touching the main thread.
Resultado<void> imprimir_para_pdf(std::string_view caminho, const OpcoesImpressao& opcoes,
                                  const IniciarImpressao& iniciar);

// The command as the page calls it: `caminho` (text) and `opcoes` (absent or null: defaults);
// answers null.
Resultado<json::Json> comando_imprimir_para_pdf(const json::Json& argumentos,
                                                const IniciarImpressao& iniciar);

}  // namespace zavel::shell
