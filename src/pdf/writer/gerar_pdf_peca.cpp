#include "pdf/writer/gerar_pdf_peca.hpp"

#include "comum/fronteira.hpp"
#include "pdf/base/esquemas_extensao.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf/base/intencao_saida.hpp"
#include "pdf/base/stream_metadados.hpp"
#include "pdf/writer/anexar_documento.hpp"
#include "pdf/writer/folhas_peca.hpp"
#include "pdf/writer/indice_peca.hpp"
#include "pdf/writer/numeracao_paginas.hpp"
#include "pdf/writer/objetos_documento.hpp"
#include "pdf/writer/perfil_icc_peca.hpp"
#include "pdf/writer/xmp_peca.hpp"

namespace zavel::pdf {
namespace {

Resultado<DocumentoPdf> documento_da_folha(const ExportarPecaPayload& peca,
                                           const FolhaPayload& folha) {
  if (!folha.pdfExterno) return gerar_documento_folha_texto(folha, peca.titulo, peca.fonteTtf);
  auto doc = abrir_pdf_externo(*folha.pdfExterno);
  if (!doc) return doc;
  if (folha.paginaPdf) {
    auto reduzido = reduzir_a_pagina_externa(*doc->qpdf, *folha.paginaPdf, *folha.pdfExterno);
    if (!reduzido) return reduzido.erro_como_valor();
  }
  // The piece's only output intent is sRGB: the file's CMYK intent no longer speaks for its
  // pages' DeviceCMYK, so they name its profile themselves.
  tornar_cmyk_independente(*doc->qpdf);
  return doc;
}

}  // namespace

std::string erro_finalizar_pdf(const std::string& erro) {
  return "Não foi possível finalizar o PDF: " + erro;
}

namespace {

Resultado<DocumentoPdf> montar(const ExportarPecaPayload& peca) {
  if (peca.folhas.empty()) return falha("O documento não contém páginas exportáveis");
  PecaAcumulada acumulada;
  // Declared by the external files' own XMP packets, for metadata streams of their pages.
  std::vector<EsquemaExtensao> esquemas;
  for (const auto& folha : peca.folhas) {
    auto doc = documento_da_folha(peca, folha);
    if (!doc) return doc.erro_como_valor();
    if (folha.pdfExterno) {
      juntar_esquemas_extensao(esquemas, esquemas_extensao_do_documento(*doc->qpdf));
    }
    auto paginas = anexar_documento_folha(acumulada, std::move(doc).valor());
    if (!paginas) return paginas.erro_como_valor();
    if (!folha.pdfExterno || !folha.carimboAtivo) continue;
    for (std::uint32_t i = 0; i < paginas->quantas; ++i) {
      const std::uint32_t numero = paginas->primeira + i;
      auto numerada =
          numerar_pagina(*acumulada.documento->qpdf, paginas->paginas[i], numero, numero);
      if (!numerada) return numerada.erro_como_valor();
    }
  }

  QPDF& documento = *acumulada.documento->qpdf;
  // Once, now that every sheet hangs in the tree: the index finds its pages in this list.
  documento.updateAllPagesCache();
  auto perfil = ler_perfil_icc(peca.perfilIcc);
  if (!perfil) return perfil.erro_como_valor();
  auto intencao =
      adicionar_intencao_srgb(documento, std::move(perfil).valor(), GuardarPerfil::tal_como_esta);
  if (!intencao) return intencao.erro_como_valor();
  if (auto r = definir_intencao_unica(documento, *intencao); !r) return r.erro_como_valor();
  if (auto r =
          adicionar_metadados_xmp(documento, pacote_xmp_peca(peca.titulo, peca.folhas, esquemas),
                                  GuardarMetadados::tal_como_esta);
      !r) {
    return r.erro_como_valor();
  }
  if (auto r = criar_indice_peca(documento, peca.indice); !r) return r.erro_como_valor();
  return std::move(*acumulada.documento);
}

}  // namespace

Resultado<DocumentoPdf> montar_documento_peca(const ExportarPecaPayload& peca) {
  // qpdf reports damage met while reading the sheets by throwing: this is where it stops.
  return na_fronteira([&] { return montar(peca); });
}

Resultado<std::string> gerar_pdf_peca(const ExportarPecaPayload& peca) {
  auto documento = montar_documento_peca(peca);
  if (!documento) return documento.erro_como_valor();
  auto bytes = gravar_pdf_em_bytes(*documento->qpdf, VERSAO_PDF_PECA);
  if (!bytes) return falha(erro_finalizar_pdf(bytes.erro()));
  return bytes;
}

}  // namespace zavel::pdf
