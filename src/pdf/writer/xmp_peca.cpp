/*
 * Builds the XMP packet of a piece. Sheet types and references are XML-escaped, joined with ", "
 * and stored as two text properties under the mirot prefix. The piece's extension schema, merged
 * with the schemas passed in, is described in the same packet, and escrever_pacote_xmp writes it
 * out.
 */
#include "pdf/writer/xmp_peca.hpp"

#include "pdf/base/escritor_xmp.hpp"
#include "pdf/base/esquemas_extensao.hpp"

namespace zavel::pdf {
namespace {

// The extension schema that describes the piece's properties.
std::vector<EsquemaExtensao> esquema_peca() {
  // Each property is declared as external Text, matching the joined strings written in the packet.
  auto propriedade = [](const char* nome, const char* descricao) {
    return PropriedadeExtensao{nome, "Text", "external", descricao};
  };
  return {EsquemaExtensao{
      "Zavel written piece",
      std::string(NAMESPACE_PECA),
      "mirot",
      {propriedade("sheetTypes", "Types of the sheets, in order, separated by commas"),
       propriedade("references", "References of every sheet, in order, separated by commas")},
      {}}};
}

// A separator goes before every item except the first, so {"a", "b", ""} gives "a, b, " and an
// empty list gives "".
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
    // The references are flattened, so a sheet with none adds nothing and the list cannot be split
    // back by sheet.
    for (const auto& r : folha.referencias) referencias.push_back(escapar_xml(r));
  }
  return referencias;
}

std::string pacote_xmp_peca(std::string_view titulo, const std::vector<FolhaPayload>& folhas,
                            const std::vector<EsquemaExtensao>& esquemas) {
  PacoteXmp pacote;
  // This prefix must match the one given in esquema_peca, or the properties are left without a
  // description.
  pacote.espacos_nomes = " xmlns:mirot='" + std::string(NAMESPACE_PECA) + "'";
  pacote.titulo = titulo;
  pacote.propriedades = "<mirot:sheetTypes>" + juntar(listar_tipos_folha_xml(folhas)) +
                        "</mirot:sheetTypes><mirot:references>" +
                        juntar(listar_referencias_xml(folhas)) + "</mirot:references>";
  auto declarados = esquema_peca();
  juntar_esquemas_extensao(declarados, esquemas);
  pacote.descricoes = descricao_esquemas_extensao(declarados);
  pacote.quebras_de_linha = true;
  return escrever_pacote_xmp(pacote);
}

}  // namespace zavel::pdf
