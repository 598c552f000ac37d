/*
 * Builds a whole PDF in memory from composed pages: a catalog, an information dictionary and a
 * two-string file identifier are set first, then one subset font is embedded for every code point
 * any page shows, and each page gets its own content stream and boxes under the existing root's
 * /Kids. All pages share the one font under the same resource name, so conteudo_pagina must emit
 * /F1 to match the /Font entry compor_documento writes. The page cache is refreshed last, so
 * callers that list the pages (such as appending the document to a piece) see the new ones.
 */
#include "pdf/writer/composicao_pagina.hpp"

#include <random>

#include "comum/hex.hpp"
#include "comum/numeros.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/texto_pdf.hpp"
#include "pdf/writer/fonte_subconjunto.hpp"

namespace zavel::pdf {
namespace {

constexpr char kNomeFonte[] = "/F1";
// A fixed value, so the creation and modification dates do not depend on when the document is
// built.
constexpr char kDataFixa[] = "D:19700101000000+00'00'";

QPDFObjectHandle nome(const char* n) {
  return QPDFObjectHandle::newName(n);
}

QPDFObjectHandle vazio() {
  return QPDFObjectHandle::newString("");
}

// 32 capital letters from A to J.
std::string identificador_aleatorio(std::mt19937& gerador) {
  std::uniform_int_distribution<int> letra(0, 9);
  std::string id(32, 'A');
  for (char& c : id) c = static_cast<char>('A' + letra(gerador));
  return id;
}

// Every optional-content list is present but empty: the document declares no layers, only a
// default configuration.
void preparar_catalogo(QPDF& documento) {
  auto catalogo = documento.getRoot();
  catalogo.replaceKey("/PageLayout", nome("/OneColumn"));
  catalogo.replaceKey("/PageMode", nome("/UseNone"));
  auto configuracao = QPDFObjectHandle::newDictionary();
  // PDF/A-2 wants every optional-content configuration named.
  configuracao.replaceKey("/Name", texto_pdf("Predefinida"));
  configuracao.replaceKey("/Order", QPDFObjectHandle::newArray());
  configuracao.replaceKey("/RBGroups", QPDFObjectHandle::newArray());
  configuracao.replaceKey("/ON", QPDFObjectHandle::newArray());
  auto conteudo_opcional = QPDFObjectHandle::newDictionary();
  conteudo_opcional.replaceKey("/OCGs", QPDFObjectHandle::newArray());
  conteudo_opcional.replaceKey("/D", configuracao);
  catalogo.replaceKey("/OCProperties", conteudo_opcional);
}

void preparar_informacao(QPDF& documento, std::string_view titulo) {
  auto info = QPDFObjectHandle::newDictionary();
  info.replaceKey("/Trapped", nome("/False"));
  info.replaceKey("/CreationDate", QPDFObjectHandle::newString(kDataFixa));
  info.replaceKey("/ModDate", QPDFObjectHandle::newString(kDataFixa));
  info.replaceKey("/GTS_PDFXVersion", vazio());
  info.replaceKey("/Title", texto_pdf(titulo));
  for (const char* chave :
       {"/Author", "/Creator", "/Producer", "/Subject", "/Identifier", "/Keywords"}) {
    info.replaceKey(chave, vazio());
  }
  // The dictionary is stored as its own indirect object and referenced from the trailer.
  documento.getTrailer().replaceKey("/Info", adicionar_objeto(documento, info));
  // Seeded once per document; both identifier strings come from the same generator, so they are
  // drawn independently but normally differ.
  std::random_device semente;
  std::mt19937 gerador(semente());
  documento.getTrailer().replaceKey(
      "/ID",
      QPDFObjectHandle::newArray({QPDFObjectHandle::newString(identificador_aleatorio(gerador)),
                                  QPDFObjectHandle::newString(identificador_aleatorio(gerador))}));
}

QPDFObjectHandle caixa_pagina(const PaginaComposta& pagina) {
  // A size in millimetres becomes points in single precision: a width of 210 mm gives about 595.28
  // pt.
  const float largura = static_cast<float>(pagina.largura_mm) * PT_POR_MM_PECA;
  const float altura = static_cast<float>(pagina.altura_mm) * PT_POR_MM_PECA;
  return QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0),
                                     QPDFObjectHandle::newInteger(0),
                                     QPDFObjectHandle::newReal(formatar_decimal(largura)),
                                     QPDFObjectHandle::newReal(formatar_decimal(altura))});
}

std::u32string caracteres_usados(const std::vector<PaginaComposta>& paginas) {
  // Code points of every page go into one string, repeats included, so a single subset covers the
  // whole document.
  std::u32string caracteres;
  for (const auto& pagina : paginas) {
    for (const auto& op : pagina.operacoes) {
      if (const auto* texto = std::get_if<MostrarTexto>(&op))
        caracteres += pontos_codigo(texto->texto);
    }
  }
  return caracteres;
}

// A PDF string holds at most 32,767 bytes: a longer text is shown as several strings of whole
// two-byte glyph codes in one TJ, which draws exactly what one string would.
std::string mostrar_texto(const std::string& codigos) {
  // Even, so each piece ends on a glyph boundary: 70,000 bytes give pieces at 0, 32,766 and
  // 65,532, of 32,766, 32,766 and 4,468 bytes.
  constexpr std::size_t kMaximo = 32766;
  if (codigos.size() <= kMaximo) return '<' + codificar_hex(codigos, true) + "> Tj\n";
  std::string saida = "[";
  for (std::size_t i = 0; i < codigos.size(); i += kMaximo) {
    saida += '<' + codificar_hex(std::string_view(codigos).substr(i, kMaximo), true) + '>';
  }
  return saida + "] TJ\n";
}

}  // namespace

std::string conteudo_pagina(const std::vector<OperacaoPagina>& operacoes,
                            const FonteIncorporada& fonte) {
  std::string saida;
  for (const auto& op : operacoes) {
    if (std::holds_alternative<IniciarTexto>(op)) {
      saida += "BT\n";
    } else if (const auto* f = std::get_if<SelecionarFonte>(&op)) {
      saida += std::string(kNomeFonte) + ' ' + formatar_decimal(f->tamanho_pt) + " Tf\n";
    } else if (const auto* p = std::get_if<PosicionarTexto>(&op)) {
      saida += formatar_decimal(p->x_pt) + ' ' + formatar_decimal(p->y_pt) + " Td\n";
    } else if (const auto* t = std::get_if<MostrarTexto>(&op)) {
      saida += mostrar_texto(codificar_texto(fonte, t->texto));
    } else {
      // Only TerminarTexto is left here; a new alternative added to OperacaoPagina would also be
      // written as ET unless it gets its own branch.
      saida += "ET\n";
    }
  }
  return saida;
}

Resultado<DocumentoPdf> compor_documento(std::string_view titulo, const FicheiroFonte& fonte,
                                         const std::vector<PaginaComposta>& paginas) {
  DocumentoPdf doc;
  // Repairs of pages appended later are reported as warnings: kept, never printed.
  doc.qpdf = novo_qpdf_vazio();
  auto& q = *doc.qpdf;
  preparar_catalogo(q);
  preparar_informacao(q, titulo);

  // Must run after the pages are known and before any content stream, since each stream encodes
  // its text through this font's subset.
  auto fonte_pdf = incorporar_fonte_subconjunto(q, fonte, caracteres_usados(paginas));
  if (!fonte_pdf) return fonte_pdf.erro_como_valor();
  auto recursos = QPDFObjectHandle::newDictionary();
  auto fontes = QPDFObjectHandle::newDictionary();
  fontes.replaceKey(kNomeFonte, fonte_pdf->fonte);
  recursos.replaceKey("/Font", fontes);

  // Relies on the empty document already having a /Pages root with a /Kids array.
  auto raiz = q.getRoot().getKey("/Pages");
  auto filhos = raiz.getKey("/Kids");
  for (const auto& pagina : paginas) {
    auto conteudo = adicionar_stream(q, QPDFObjectHandle::newDictionary(),
                                     conteudo_pagina(pagina.operacoes, *fonte_pdf));
    // A failure leaves a half-built document, which is dropped with doc.
    if (!conteudo) return conteudo.erro_como_valor();
    auto caixa = caixa_pagina(pagina);
    auto p = QPDFObjectHandle::newDictionary();
    p.replaceKey("/Type", nome("/Page"));
    p.replaceKey("/MediaBox", caixa);
    // Each box is its own copy of the array rather than one value placed under three keys.
    p.replaceKey("/TrimBox", caixa.shallowCopy());
    p.replaceKey("/CropBox", caixa.shallowCopy());
    p.replaceKey("/Parent", raiz);
    // Each page gets its own top-level resource dictionary, all naming the same font.
    p.replaceKey("/Resources", recursos.shallowCopy());
    p.replaceKey("/Contents", *conteudo);
    filhos.appendItem(adicionar_objeto(q, p));
  }
  // Set once after the loop: the count is the number of pages added here.
  raiz.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(paginas.size())));
  q.updateAllPagesCache();
  return doc;
}

}  // namespace zavel::pdf
