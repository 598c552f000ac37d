#include "pdf_export/exportar_manifesto.hpp"

#include <cstdio>
#include <filesystem>
#include <set>

#include "comum/fronteira.hpp"
#include "pdf/base/esquemas_extensao.hpp"
#include "pdf/base/pdf_de_objetos.hpp"
#include "pdf/pdfa.hpp"
#include "pdf_export/caminhos_exportacao.hpp"
#include "pdf_export/cancelamento_exportacao.hpp"
#include "pdf_export/carimbos.hpp"
#include "pdf_export/compressao_streams.hpp"
#include "pdf_export/deduplicacao_streams.hpp"
#include "pdf_export/gravacao_atomica.hpp"
#include "pdf_export/importacao_pdf.hpp"
#include "pdf_export/navegacao.hpp"
#include "pdf_export/validacao_manifesto.hpp"

namespace zavel::pdf_export {
namespace {

using Objeto = QPDFObjectHandle;

constexpr char kAvisoPdfa[] =
    "Conformidade PDF/A-2b não certificada; PDFs de origem e respetivas fontes/transparências "
    "não foram validados por veraPDF.";

std::string aviso_externo(const std::string& caminho) {
  return "PDF externo " + caminho +
         " preservado sem rasterização; conformidade PDF/A de fontes e transparências não "
         "verificada.";
}

// The export document: object 1 the page-tree root, object 2 the catalog, PDF 1.7.
pdf::DocumentoPdf documento_de_saida() {
  return pdf::carregar_pdf_de_bytes(pdf::pdf_de_objetos({"<< /Type /Pages /Kids [] /Count 0 >>",
                                                         "<< /Type /Catalog /Pages 1 0 R >>"},
                                                        "/Root 2 0 R"),
                                    "exportacao")
      .valor();
}

// The input files: the base first, then each external file once, paths compared as paths.
std::vector<std::string> ficheiros_de_entrada(const Manifesto& m) {
  std::vector<std::string> caminhos{m.paginasBase};
  for (const auto& p : m.paginas) {
    if (const auto* e = std::get_if<Pagina::Externo>(&p.conteudo)) {
      const bool visto = std::any_of(caminhos.begin(), caminhos.end(), [&](const std::string& c) {
        return mesmo_caminho(c, e->ficheiro);
      });
      if (!visto) caminhos.push_back(e->ficheiro);
    }
  }
  return caminhos;
}

// Every path the manifest names, checked before any file is opened or written: one holding
// a NUL would reach the system cut short, naming another file. Each gets the text of the
// step that would have used it first: the inputs' opening, then the destination's folder.
Resultado<void> verificar_caminhos(const Manifesto& m) {
  const std::string invalido = std::make_error_code(std::errc::invalid_argument).message();
  for (const auto& caminho : ficheiros_de_entrada(m)) {
    if (caminho_com_nul(caminho)) return falha(erro_abrir_pdf(caminho, invalido));
  }
  if (caminho_com_nul(m.saida)) {
    return falha(erro_criar_pasta_destino(std::make_error_code(std::errc::invalid_argument)));
  }
  return {};
}

struct Montagem {
  pdf::DocumentoPdf saida = documento_de_saida();
  // qpdf copies stream data from the source documents when the export is written, so they
  // live as long as the export document.
  std::vector<FicheiroImportado> ficheiros;
  std::vector<std::string> avisos;
  std::vector<Objeto> ocgs;
  std::optional<Objeto> configuracao_oc;
  // Declared by the input files' own XMP packets, for metadata streams of their pages.
  std::vector<pdf::EsquemaExtensao> esquemas;
  // The first PDF/A output intent of an input file (the base's when it has one), copied:
  // the finishing step keeps it when it serves the colours of the pages.
  std::optional<Objeto> intencao;
  PaginasSaida paginas;
};

// The file's first output intent of subtype GTS_PDFA1, copied into the export document.
std::optional<Objeto> copiar_intencao_pdfa(QPDF& saida, QPDF& origem) {
  auto intencoes = origem.getRoot().getKey("/OutputIntents");
  if (!intencoes.isArray()) return std::nullopt;
  for (auto& intencao : intencoes.aitems()) {
    if (!intencao.isDictionary() || !intencao.getKey("/S").isNameAndEquals("/GTS_PDFA1")) {
      continue;
    }
    auto indireta = intencao.isIndirect() ? intencao : origem.makeIndirectObject(intencao);
    return saida.copyForeignObject(indireta);
  }
  return std::nullopt;
}

const FicheiroImportado* ficheiro_de(const Montagem& m, const std::string& caminho) {
  // The pages of one file usually come together: the same text is the same path.
  for (const auto& f : m.ficheiros) {
    if (f.caminho == caminho) return &f;
  }
  for (const auto& f : m.ficheiros) {
    if (mesmo_caminho(f.caminho, caminho)) return &f;
  }
  return nullptr;
}

Resultado<void> importar_ficheiros(const Manifesto& manifesto, const std::atomic<bool>& cancelado,
                                   Montagem& m) {
  QPDF& saida = *m.saida.qpdf;
  for (const auto& caminho : ficheiros_de_entrada(manifesto)) {
    if (auto c = verificar_cancelamento(cancelado); !c) return c;
    const bool eh_base = mesmo_caminho(caminho, manifesto.paginasBase);
    if (!eh_base) m.avisos.push_back(aviso_externo(caminho));
    auto f = importar_ficheiro(caminho, eh_base);
    if (!f) return f.erro_como_valor();
    // Pages go into the export without their own page tree: the tree is rebuilt from the
    // manifest, and a Parent left in place would pull the source's whole tree along.
    for (auto& pagina : f->paginas) pagina.removeKey("/Parent");
    pdf::juntar_esquemas_extensao(m.esquemas,
                                  pdf::esquemas_extensao_do_documento(*f->documento.qpdf));
    if (!m.intencao) m.intencao = copiar_intencao_pdfa(saida, *f->documento.qpdf);
    if (f->conteudo_opcional) {
      auto copia =
          saida.copyForeignObject(f->documento.qpdf->makeIndirectObject(*f->conteudo_opcional));
      auto r = fundir_conteudo_opcional(saida, copia.shallowCopy(), m.ocgs, m.configuracao_oc);
      if (!r) return r;
    }
    m.ficheiros.push_back(std::move(f).valor());
  }
  return {};
}

Resultado<void> montar_paginas(const Manifesto& manifesto, const std::atomic<bool>& cancelado,
                               Montagem& m) {
  QPDF& saida = *m.saida.qpdf;
  auto raiz = saida.getObjectByID(1, 0);
  std::set<QPDFObjGen> usadas;
  for (const auto& p : manifesto.paginas) {
    if (auto c = verificar_cancelamento(cancelado); !c) return c;
    const auto* e = std::get_if<Pagina::Externo>(&p.conteudo);
    const std::string& caminho = e ? e->ficheiro : manifesto.paginasBase;
    const std::uint32_t indice =
        e ? e->paginaOrigem : std::get<Pagina::Base>(p.conteudo).indiceBase;
    const auto* f = ficheiro_de(m, caminho);
    if (!f || indice >= f->paginas.size())
      return falha(erro_pagina_origem_inexistente(indice, caminho));
    // qpdf copies a source object once per export. A page used again gets a copy of its
    // dictionary (content and resources shared): the same object twice in the page tree is
    // not a valid tree, and its stamps and links would land on every place it appears.
    auto pagina = saida.copyForeignObject(f->paginas[indice]);
    if (!usadas.insert(pagina.getObjGen()).second) {
      pagina = saida.makeIndirectObject(pagina.shallowCopy());
    }
    pagina.replaceKey("/Parent", raiz);
    m.paginas.push_back(pagina.getObjGen());
  }
  auto kids = Objeto::newArray();
  for (const auto& id : m.paginas) kids.appendItem(saida.getObjectByObjGen(id));
  raiz.replaceKey("/Kids", kids);
  raiz.replaceKey("/Count", Objeto::newInteger(static_cast<long long>(m.paginas.size())));
  if (!m.ocgs.empty()) {
    auto propriedades = Objeto::newDictionary();
    propriedades.replaceKey("/OCGs", Objeto::newArray(m.ocgs));
    if (m.configuracao_oc) propriedades.replaceKey("/D", *m.configuracao_oc);
    saida.getRoot().replaceKey("/OCProperties", propriedades);
  }
  return {};
}

Resultado<std::uint64_t> gravar(const Manifesto& manifesto, const std::atomic<bool>& cancelado,
                                const ReportarFase& reportar, std::size_t indice, QPDF& saida) {
  deduplicar_streams(saida);
  comprimir_streams_sem_filtro(saida);
  reportar(indice, FASE_A_GRAVAR, FRACAO_A_GRAVAR);
  const std::filesystem::path destino(manifesto.saida);
  std::error_code erro;
  if (destino.has_parent_path()) std::filesystem::create_directories(destino.parent_path(), erro);
  if (erro) return falha(erro_criar_pasta_destino(erro));
  auto gravado =
      gravar_pdf_atomico(caminho_temporario_exportacao(destino), saida, cancelado, destino);
  if (!gravado) return gravado.erro_como_valor();
  const auto tamanho = std::filesystem::file_size(destino, erro);
  if (erro) return falha(erro_consultar_pdf_final(erro));
  return static_cast<std::uint64_t>(tamanho);
}

Resultado<ResultadoExportacaoPdf> exportar(const Manifesto& manifesto,
                                           const std::atomic<bool>& cancelado,
                                           const ReportarFase& reportar, std::size_t indice) {
  if (auto v = validar_manifesto(manifesto); !v) return v.erro_como_valor();
  if (auto c = verificar_cancelamento(cancelado); !c) return c.erro_como_valor();
  reportar(indice, FASE_A_LER_PDFS, FRACAO_A_LER_PDFS);
  if (auto r = verificar_caminhos(manifesto); !r) return r.erro_como_valor();

  Montagem m;
  if (auto r = importar_ficheiros(manifesto, cancelado, m); !r) return r.erro_como_valor();
  if (auto r = montar_paginas(manifesto, cancelado, m); !r) return r.erro_como_valor();
  QPDF& saida = *m.saida.qpdf;

  if (auto c = verificar_cancelamento(cancelado); !c) return c.erro_como_valor();
  reportar(indice, FASE_A_ADICIONAR_CARIMBOS, FRACAO_A_ADICIONAR_CARIMBOS);
  auto avisos_carimbos = aplicar_carimbos(saida, manifesto.paginas, m.paginas, cancelado);
  if (!avisos_carimbos) return avisos_carimbos.erro_como_valor();
  m.avisos.insert(m.avisos.end(), avisos_carimbos->begin(), avisos_carimbos->end());

  if (auto c = verificar_cancelamento(cancelado); !c) return c.erro_como_valor();
  reportar(indice, FASE_A_CRIAR_INDICE, FRACAO_A_CRIAR_INDICE);
  if (auto r = criar_marcadores(saida, manifesto.marcadores, m.paginas); !r)
    return r.erro_como_valor();
  if (auto r = criar_ligacoes_indice(saida, manifesto.ligacoesIndice, m.paginas); !r) {
    return r.erro_como_valor();
  }
  if (m.intencao) {
    saida.getRoot().replaceKey("/OutputIntents", QPDFObjectHandle::newArray({*m.intencao}));
  }
  if (auto r = pdf::aplicar_pdfa(saida, manifesto.metadados, m.esquemas); !r) {
    return r.erro_como_valor();
  }

  auto tamanho = gravar(manifesto, cancelado, reportar, indice, saida);
  if (!tamanho) return tamanho.erro_como_valor();
  m.avisos.push_back(kAvisoPdfa);
  reportar(indice, FASE_CONCLUIDA, FRACAO_CONCLUIDA);
  return ResultadoExportacaoPdf{manifesto.saida, m.paginas.size(), *tamanho,
                                CONFORMIDADE_COM_AVISOS, std::move(m.avisos)};
}

}  // namespace

Resultado<ResultadoExportacaoPdf> exportar_manifesto(const Manifesto& manifesto,
                                                     const std::atomic<bool>& cancelado,
                                                     const ReportarFase& reportar,
                                                     std::size_t indice) {
  // The PDF library reports damage by throwing; the export ends with the library's own text.
  return na_fronteira([&] { return exportar(manifesto, cancelado, reportar, indice); });
}

}  // namespace zavel::pdf_export
