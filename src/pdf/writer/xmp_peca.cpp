#include "pdf/writer/xmp_peca.hpp"

#include "pdf/pdfa.hpp"

namespace zavel::pdf {
namespace {

#define ZAVEL_NS_PECA "https://zavel.pt/ns/pdfa/1.0/"

// One property of the extension schema, described as plain text.
#define ZAVEL_PROPRIEDADE_PECA(nome, descricao)                                                 \
  "<rdf:li rdf:parseType='Resource'><pdfaProperty:name>" nome                                   \
  "</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"                   \
  "<pdfaProperty:category>external</pdfaProperty:category><pdfaProperty:description>" descricao \
  "</pdfaProperty:description></rdf:li>"

constexpr char kModelo[] =
    "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/' "
    "pdfaid:part='2' pdfaid:conformance='B' xmlns:dc='http://purl.org/dc/elements/1.1/' "
    "xmlns:mirot='" ZAVEL_NS_PECA "'>"
    "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>{}</rdf:li></rdf:Alt></dc:title>"
    "<mirot:sheetTypes>{}</mirot:sheetTypes>"
    "<mirot:references>{}</mirot:references>"
    "</rdf:Description>"
    "<rdf:Description rdf:about='' xmlns:pdfaExtension='http://www.aiim.org/pdfa/ns/extension/' "
    "xmlns:pdfaSchema='http://www.aiim.org/pdfa/ns/schema#' "
    "xmlns:pdfaProperty='http://www.aiim.org/pdfa/ns/property#'>"
    "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType='Resource'>"
    "<pdfaSchema:schema>Zavel written piece</pdfaSchema:schema>"
    "<pdfaSchema:namespaceURI>" ZAVEL_NS_PECA "</pdfaSchema:namespaceURI>"
    "<pdfaSchema:prefix>mirot</pdfaSchema:prefix>"
    "<pdfaSchema:property><rdf:Seq>" ZAVEL_PROPRIEDADE_PECA(
        "sheetTypes", "Types of the sheets, in order, separated by commas")
        ZAVEL_PROPRIEDADE_PECA("references",
                               "References of every sheet, in order, separated by commas")
    "</rdf:Seq></pdfaSchema:property>"
    "</rdf:li></rdf:Bag></pdfaExtension:schemas>"
    "</rdf:Description>"
    "</rdf:RDF></x:xmpmeta>\n"
    "<?xpacket end='w'?>";

static_assert(NAMESPACE_PECA == ZAVEL_NS_PECA);

#undef ZAVEL_PROPRIEDADE_PECA
#undef ZAVEL_NS_PECA

std::string juntar(const std::vector<std::string>& partes) {
  std::string saida;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i) saida += ", ";
    saida += partes[i];
  }
  return saida;
}

}  // namespace

const std::string_view MODELO_XMP_PECA = kModelo;

std::vector<std::string> listar_tipos_folha_xml(const std::vector<FolhaPayload>& folhas) {
  std::vector<std::string> tipos;
  for (const auto& folha : folhas) tipos.push_back(escapar_xml(folha.tipoFolha));
  return tipos;
}

std::vector<std::string> listar_referencias_xml(const std::vector<FolhaPayload>& folhas) {
  std::vector<std::string> referencias;
  for (const auto& folha : folhas) {
    for (const auto& r : folha.referencias) referencias.push_back(escapar_xml(r));
  }
  return referencias;
}

std::string pacote_xmp_peca(std::string_view titulo, const std::vector<FolhaPayload>& folhas) {
  const std::string valores[] = {escapar_xml(titulo), juntar(listar_tipos_folha_xml(folhas)),
                                 juntar(listar_referencias_xml(folhas))};
  std::string pacote;
  std::size_t inicio = 0;
  for (const auto& valor : valores) {
    const auto lugar = MODELO_XMP_PECA.find("{}", inicio);
    pacote.append(MODELO_XMP_PECA.substr(inicio, lugar - inicio));
    pacote += valor;
    inicio = lugar + 2;
  }
  pacote.append(MODELO_XMP_PECA.substr(inicio));
  return pacote;
}

}  // namespace zavel::pdf
