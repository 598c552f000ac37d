// Reading and validating a large manifest: 10,000 pages (half of them external pages with a
// stamp), a bookmark and an index link per page.

#include <benchmark/benchmark.h>

#include <string>

#include "pdf_export/leitura_manifesto.hpp"
#include "pdf_export/validacao_manifesto.hpp"

namespace {

using zavel::json::Json;

// PAGINAS sets both the manifest's size and the item count each benchmark reports, so items per
// second are pages per second.
constexpr int PAGINAS = 10000;

// Odd n gives a base page, even n an external page with a stamp, so 10,000 pages split 5,000 and
// 5,000; each n also adds one bookmark and one index link.
Json manifesto_grande() {
  Json paginas = Json::array();
  Json marcadores = Json::array();
  Json ligacoes = Json::array();
  for (int n = 1; n <= PAGINAS; ++n) {
    if (n % 2 == 1) {
      // Integer division numbers the base pages 0, 1, 2, … in order: n = 1 gives 0, n = 3 gives 1,
      // n = 5 gives 2.
      paginas.push_back({{"tipo", "base"}, {"n", n}, {"indiceBase", n / 2}});
    } else {
      paginas.push_back({{"tipo", "externo"},
                         {"n", n},
                         {"ficheiro", "C:\\processo\\anexo-" + std::to_string(n) + ".pdf"},
                         {"paginaOrigem", 0},
                         {"larguraMm", 210.0},
                         {"alturaMm", 297.0},
                         {"carimbo",
                          {{"texto", "Fls. " + std::to_string(n)},
                           {"xMm", 15.5},
                           {"yMm", 10.0},
                           {"tamanhoPt", 9.0},
                           {"fonte", "Arial"},
                           {"ancora", "rodape"}}}});
    }
    // The level cycles through 2, 3, 1: n = 1 gives 1 + 1 = 2, n = 2 gives 3, n = 3 gives 1.
    marcadores.push_back({{"titulo", "Documento " + std::to_string(n)},
                          {"nivel", 1 + n % 3},
                          {"pagina", n},
                          {"yMm", 20.0}});
    // Every link starts on page 1 and points at page n; its second figure is 30 + n % 200, which
    // stays between 30 and 229.
    ligacoes.push_back({{"paginaOrigem", 1},
                        {"retanguloMm", {20.0, 30.0 + n % 200, 170.0, 5.0}},
                        {"paginaDestino", n}});
  }
  return {{"versao", 1},
          {"saida", "C:\\processo\\processo.pdf"},
          {"metadados", {{"titulo", "Processo"}, {"palavrasChave", "civil"}}},
          {"paginasBase", "C:\\processo\\base.pdf"},
          {"paginas", std::move(paginas)},
          {"marcadores", std::move(marcadores)},
          {"ligacoesIndice", std::move(ligacoes)}};
}

// A read failure marks the run as an error and returns before validation; a validation failure
// marks it too.
void ler_e_validar(benchmark::State& estado, const Json& valor) {
  const auto manifesto = zavel::pdf_export::ler_manifesto(valor);
  if (!manifesto) {
    estado.SkipWithError(manifesto.erro().c_str());
    return;
  }
  const auto validacao = zavel::pdf_export::validar_manifesto(*manifesto);
  if (!validacao) estado.SkipWithError(validacao.erro().c_str());
  // Keeps the read pages alive, so the optimiser cannot drop the read as unused work.
  benchmark::DoNotOptimize(manifesto->paginas.data());
}

// The reader and validation on the already parsed value, as the command receives it.
void BM_LerEValidarManifesto(benchmark::State& estado) {
  // Built once, outside the timed loop, so each iteration times only reading and validation.
  const Json valor = manifesto_grande();
  for (auto _ : estado) ler_e_validar(estado, valor);
  estado.SetItemsProcessed(estado.iterations() * PAGINAS);
}
BENCHMARK(BM_LerEValidarManifesto)->Unit(benchmark::kMillisecond);

// The same with the JSON text parsed first, for scale.
void BM_AnalisarLerEValidarManifesto(benchmark::State& estado) {
  // Serialised once; each iteration parses the text again, so its time includes JSON parsing, and
  // bytes_json records how large that text is.
  const std::string texto = manifesto_grande().dump();
  estado.counters["bytes_json"] = static_cast<double>(texto.size());
  for (auto _ : estado) ler_e_validar(estado, Json::parse(texto));
  estado.SetItemsProcessed(estado.iterations() * PAGINAS);
}
BENCHMARK(BM_AnalisarLerEValidarManifesto)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
