/*
 * Writes arbitrary bytes as both the base and the external PDF of a fixed, valid manifesto, then
 * exports it. conferir_pasta then checks the private folder against whether the export succeeded.
 */
#include <atomic>
#include <filesystem>
#include <set>
#include <string>

#include "alvos/alvos.hpp"
#include "alvos/pasta_privada.hpp"
#include "pdf_export/exportar_manifesto.hpp"
#include "pdf_export/validacao_manifesto.hpp"

namespace zavel::fuzz {
namespace {

namespace fs = std::filesystem;
using namespace zavel::pdf_export;

// The manifesto has one base page, one external page with a stamp, one bookmark and one index link
// to page 2; it must pass validar_manifesto, or the target fails before any input is tried.
Manifesto manifesto_fixo(const fs::path& base, const fs::path& externo, const fs::path& saida) {
  Manifesto m;
  m.versao = VERSAO_MANIFESTO;
  m.saida = saida.string();
  m.metadados = pdf::Metadados{"Processo", "Autor", "Assunto", {"fuzz"}, "pt-PT", "zavel"};
  m.paginasBase = base.string();
  Carimbo carimbo;
  carimbo.texto = "Doc. 1 — p. 1";
  carimbo.xMm = 180;
  carimbo.yMm = 280;
  carimbo.tamanhoPt = 10;
  carimbo.fonte = "Helvetica";
  carimbo.cor = "#c00000";
  carimbo.alinhamento = "direita";
  m.paginas = {Pagina{PaginaBase{1, 0}},
               Pagina{PaginaExterno{2, externo.string(), 0, 210, 297, carimbo}}};
  m.marcadores = {Marcador{"Documento 1", 1, 2, 10}};
  m.ligacoesIndice = {LigacaoIndice{1, {20, 30, 100, 8}, 2}};
  if (!validar_manifesto(m)) falhar("manifesto fixo inválido");
  return m;
}

}  // namespace

void alvo_exportacao(std::string_view dados) {
  // Both static values are made once per process; the fixed manifesto keeps the paths of this
  // first folder.
  static const fs::path p = pasta_privada("exportacao");
  const fs::path base = p / "base.pdf";
  const fs::path externo = p / "externo.pdf";
  const fs::path saida = p / "saida.pdf";
  static const Manifesto manifesto = manifesto_fixo(base, externo, saida);
  // The same input goes to both files, so a single run exercises the base and the external reader
  // on equal bytes.
  escrever_ficheiro(base, dados);
  escrever_ficheiro(externo, dados);

  // The flag is never set and the progress callback ignores its arguments, so the export runs to
  // completion or to its own failure.
  const std::atomic<bool> cancelado{false};
  const auto resultado = exportar_manifesto(
      manifesto, cancelado, [](std::size_t, std::string_view, double) {}, 0);

  // A failed export leaves no output and no temporary; a finished one a PDF that loads.
  (void)conferir_pasta(p, {base, externo}, saida, resultado.ok());
}

}  // namespace zavel::fuzz
