/*
 * Turns a sheet of positioned texts into a one-page A4 document, and prepares pages of external
 * PDFs. A sheet is scaled to fit A4 and centred, its text positions and sizes are converted from
 * millimetres into the text operations that compor_documento writes out in the chosen font.
 * External files are read whole, loaded and checked, and reduzir_a_pagina_externa then leaves a
 * document holding only the one page asked for.
 */
#include "pdf/writer/folhas_peca.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "comum/caminho_em_texto.hpp"
#include "comum/fronteira.hpp"
#include "pdf/base/arvore_paginas.hpp"
#include "pdf/writer/objetos_documento.hpp"
#include "platform/ficheiros.hpp"
#include "platform/ficheiros_sistema.hpp"

namespace zavel::pdf {
namespace {

Resultado<FicheiroFonte> abrir_fonte(const std::optional<std::string>& fonte_ttf) {
  auto bytes = platform::ler_indicado_ou_do_sistema(
      fonte_ttf, platform::FONTES_TTF_SISTEMA(),
      "Indique fonteTtf ou instale uma fonte TrueType suportada",
      "Não foi possível ler a fonte TrueType: ");
  if (!bytes) return bytes.erro_como_valor();
  auto fonte = FicheiroFonte::de_bytes(std::move(bytes).valor());
  if (!fonte) return falha("A fonte indicada não é um ficheiro TrueType/OpenType válido");
  return fonte;
}

// Single precision, with a value beyond its range as an infinity (a plain conversion of such
// a value is undefined behaviour).
float em_float(double valor) {
  constexpr float infinito = std::numeric_limits<float>::infinity();
  if (std::fabs(valor) > std::numeric_limits<float>::max()) return valor > 0 ? infinito : -infinito;
  return static_cast<float>(valor);
}

}  // namespace

ColocacaoFolha colocar_folha(double largura_mm, double altura_mm) {
  ColocacaoFolha c;
  // The smaller ratio keeps the whole sheet on the page: a sheet twice as wide as A4 and as tall
  // gets 0.5, desvio_x 0 and topo_y at three quarters of the A4 height. A zero width gives an
  // infinite ratio, so the height decides.
  c.escala = std::min(LARGURA_A4_MM / largura_mm, ALTURA_A4_MM / altura_mm);
  c.desvio_x = (LARGURA_A4_MM - largura_mm * c.escala) * 0.5;
  c.topo_y = ALTURA_A4_MM - (ALTURA_A4_MM - altura_mm * c.escala) * 0.5;
  return c;
}

std::vector<OperacaoPagina> operacoes_folha_texto(const FolhaPayload& folha) {
  const auto c = colocar_folha(folha.larguraMm, folha.alturaMm);
  std::vector<OperacaoPagina> ops;
  ops.reserve(folha.textos.size() * 5);
  for (const auto& t : folha.textos) {
    const float x = em_float(c.desvio_x + t.xMm * c.escala);
    // Sheet y grows downward from its top, PDF y upward, hence the subtraction from the top edge.
    const float y = em_float(c.topo_y - t.yMm * c.escala);
    ops.emplace_back(IniciarTexto{});
    ops.emplace_back(SelecionarFonte{em_float(t.tamanhoPt * c.escala)});
    // Placement is computed in millimetres and converted to points only here, after the
    // single-precision conversion.
    ops.emplace_back(PosicionarTexto{x * PT_POR_MM_PECA, y * PT_POR_MM_PECA});
    ops.emplace_back(MostrarTexto{t.texto});
    ops.emplace_back(TerminarTexto{});
  }
  return ops;
}

Resultado<DocumentoPdf> gerar_documento_folha_texto(const FolhaPayload& folha,
                                                    std::string_view titulo,
                                                    const std::optional<std::string>& fonte_ttf) {
  auto fonte = abrir_fonte(fonte_ttf);
  if (!fonte) return fonte.erro_como_valor();
  std::vector<PaginaComposta> paginas{
      PaginaComposta{LARGURA_A4_MM, ALTURA_A4_MM, operacoes_folha_texto(folha)}};
  return compor_documento(titulo, *fonte, paginas);
}

Resultado<DocumentoPdf> abrir_pdf_externo(const std::string& caminho) {
  const std::string prefixo =
      "Não foi possível abrir o PDF externo " + caminho_em_texto(caminho) + ": ";
  auto erro = [&](const std::string& texto) { return falha(prefixo + texto); };
  auto bytes = platform::ler_ficheiro_inteiro(caminho);
  if (!bytes) return erro(bytes.erro());
  auto doc = carregar_pdf_de_bytes(std::move(bytes).valor(), caminho);
  if (!doc) return erro(doc.erro());
  // qpdf reads lazily: damage found while walking the tree is a failure to read the file.
  return na_fronteira(prefixo, [&]() -> Resultado<DocumentoPdf> {
    if (auto excesso = excesso_arvore_paginas(*doc->qpdf)) return erro(*excesso);
    return std::move(doc);
  });
}

Resultado<void> reduzir_a_pagina_externa(QPDF& documento, std::uint32_t pagina,
                                         const std::string& caminho) {
  // Absent when the number is out of range, which is reported with the file's name.
  auto objeto = pagina_numero(documento, pagina);
  if (!objeto) {
    return falha("Página " + std::to_string(pagina) + " inexistente em " +
                 caminho_em_texto(caminho));
  }
  auto raiz = raiz_arvore_paginas(documento);
  if (!raiz) return raiz.erro_como_valor();
  // Done before the page is detached, so what it inherited from the nodes above keeps applying
  // once its only parent is the root.
  auto herdados = fixar_atributos_herdados(*objeto);
  if (!herdados) return herdados;
  objeto->replaceKey("/Parent", *raiz);
  // The other pages stay in the file but are no longer reachable from the tree.
  raiz->replaceKey("/Kids", QPDFObjectHandle::newArray({*objeto}));
  raiz->replaceKey("/Count", QPDFObjectHandle::newInteger(1));
  // Without this, the page list would still show the pages just removed.
  documento.updateAllPagesCache();
  return {};
}

}  // namespace zavel::pdf
