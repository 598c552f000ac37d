#include "pdf/writer/xmp_peca.hpp"

#include "pdf/base/escritor_xmp.hpp"

namespace zavel::pdf {
namespace {

#define ZAVEL_NS_PECA "https://zavel.pt/ns/pdfa/1.0/"

// One property of the extension schema, described as plain text.
#define ZAVEL_PROPRIEDADE_PECA(nome, descricao)                                                 \
  "<rdf:li rdf:parseType='Resource'><pdfaProperty:name>" nome                                   \
  "</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"                   \
  "<pdfaProperty:category>external</pdfaProperty:category><pdfaProperty:description>" descricao \
  "</pdfaProperty:description></rdf:li>"

// The extension schema that describes the piece's properties.
constexpr char kEsquemaExtensao[] =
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
    "</rdf:Description>";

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
  PacoteXmp pacote;
  pacote.espacos_nomes = " xmlns:mirot='" + std::string(NAMESPACE_PECA) + "'";
  pacote.titulo = titulo;
  pacote.propriedades = "<mirot:sheetTypes>" + juntar(listar_tipos_folha_xml(folhas)) +
                        "</mirot:sheetTypes><mirot:references>" +
                        juntar(listar_referencias_xml(folhas)) + "</mirot:references>";
  pacote.descricoes = kEsquemaExtensao;
  pacote.quebras_de_linha = true;
  return escrever_pacote_xmp(pacote);
}

}  // namespace zavel::pdf
