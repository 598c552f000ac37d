#pragma once

// The XMP packet of a PDF/A-2b file: the packet and RDF wrapping, the PDF/A identification
// and the title every packet of ours carries, and the escaping that keeps any text inside
// well-formed XML.

#include <string>
#include <string_view>
#include <vector>

namespace zavel::pdf {

// Text for XML content or attribute values: the five markup characters as entities, and what
// XML 1.0 cannot hold at all (most C0 controls, NUL included) left out.
std::string escapar_xml(std::string_view texto);

// XMP value forms of the raw texts given (escaped here).
std::string alternativa_xmp(std::string_view texto);  // rdf:Alt with one x-default entry
std::string sequencia_xmp(const std::vector<std::string>& textos);  // rdf:Seq
std::string conjunto_xmp(const std::vector<std::string>& textos);   // rdf:Bag

// The declaration of an extension schema (`pdfaExtension:schemas`), with the properties and
// value types it defines; each text as it stands, unescaped.
struct CampoExtensao {
  std::string nome, tipo_valor, descricao;
};
struct TipoExtensao {
  std::string tipo, espaco_nomes, prefixo, descricao;
  std::vector<CampoExtensao> campos;
};
struct PropriedadeExtensao {
  std::string nome, tipo_valor, categoria, descricao;
};
struct EsquemaExtensao {
  std::string esquema, espaco_nomes, prefixo;
  std::vector<PropriedadeExtensao> propriedades;  // written as pdfaSchema:property when any
  std::vector<TipoExtensao> tipos;                // written as pdfaSchema:valueType when any
};

// The rdf:Description declaring `esquemas` in one pdfaExtension:schemas Bag; empty when there
// is none.
std::string descricao_esquemas_extensao(const std::vector<EsquemaExtensao>& esquemas);

struct PacoteXmp {
  // Further namespace declarations of the main description (" xmlns:p='...'", each with its
  // leading space), after PDF/A identification's and Dublin Core's.
  std::string espacos_nomes;
  std::string titulo;  // raw text, dc:title
  // Further properties of the main description after the title, as XML.
  std::string propriedades;
  // Whole rdf:Description elements after the main one (an extension schema).
  std::string descricoes;
  // A line feed after the packet's header and before its trailer.
  bool quebras_de_linha = false;
};

std::string escrever_pacote_xmp(const PacoteXmp& pacote);

}  // namespace zavel::pdf
