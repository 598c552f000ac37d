/*
 * Builds the XMP packet text of a PDF/A-2b file by string concatenation, and every raw text
 * reaches the markup through escapar_xml. The builders nest: elemento makes one escaped text
 * element, estrutura wraps fields as a parseType Resource list item, and sequencia_de wraps items
 * in an rdf:Seq. tipo_extensao and esquema_extensao stack these into schema declarations, which
 * descricao_esquemas_extensao gathers in one Bag. escrever_pacote_xmp places caller-given XML
 * pieces around the fixed identification and the title.
 */
#include "pdf/base/escritor_xmp.hpp"

#include "comum/utf8.hpp"

namespace zavel::pdf {
namespace {

// XML 1.0's Char production: controls other than tab, line feed and carriage return, and
// the two noncharacters FFFE and FFFF, are not allowed in a document at all.
bool caractere_xml(char32_t c) {
  // Below 0x20 only tab, line feed and carriage return pass; 0x01, for example, is dropped by
  // escapar_xml.
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

// `tipo` is written unescaped and is only given as Seq or Bag here; each text becomes one escaped
// rdf:li.
std::string lista(const char* tipo, const std::vector<std::string>& textos) {
  std::string saida = std::string("<rdf:") + tipo + ">";
  for (const auto& t : textos) saida += "<rdf:li>" + escapar_xml(t) + "</rdf:li>";
  return saida + "</rdf:" + tipo + ">";
}

// <prefixo:nome>escaped text</prefixo:nome>
std::string elemento(std::string_view prefixo, std::string_view nome, std::string_view texto) {
  std::string saida = "<";
  saida.append(prefixo).append(":").append(nome).append(">");
  saida += escapar_xml(texto);
  saida.append("</").append(prefixo).append(":").append(nome).append(">");
  return saida;
}

// A structure as an rdf:li of a list.
std::string estrutura(const std::string& campos) {
  return "<rdf:li rdf:parseType='Resource'>" + campos + "</rdf:li>";
}

// <prefixo:nome><rdf:Seq>itens</rdf:Seq></prefixo:nome>
std::string sequencia_de(std::string_view prefixo, std::string_view nome,
                         const std::string& itens) {
  std::string saida = "<";
  saida.append(prefixo).append(":").append(nome).append("><rdf:Seq>");
  saida += itens;
  saida.append("</rdf:Seq></").append(prefixo).append(":").append(nome).append(">");
  return saida;
}

std::string tipo_extensao(const TipoExtensao& t) {
  std::string campos;
  for (const auto& c : t.campos) {
    campos += estrutura(elemento("pdfaField", "name", c.nome) +
                        elemento("pdfaField", "valueType", c.tipo_valor) +
                        elemento("pdfaField", "description", c.descricao));
  }
  return estrutura(
      elemento("pdfaType", "type", t.tipo) + elemento("pdfaType", "namespaceURI", t.espaco_nomes) +
      elemento("pdfaType", "prefix", t.prefixo) + elemento("pdfaType", "description", t.descricao) +
      sequencia_de("pdfaType", "field", campos));
}

std::string esquema_extensao(const EsquemaExtensao& e) {
  std::string campos = elemento("pdfaSchema", "schema", e.esquema) +
                       elemento("pdfaSchema", "namespaceURI", e.espaco_nomes) +
                       elemento("pdfaSchema", "prefix", e.prefixo);
  // property and valueType are left out when empty; ler_esquema in esquemas_extensao.cpp treats
  // both as optional.
  if (!e.propriedades.empty()) {
    std::string propriedades;
    for (const auto& p : e.propriedades) {
      propriedades += estrutura(elemento("pdfaProperty", "name", p.nome) +
                                elemento("pdfaProperty", "valueType", p.tipo_valor) +
                                elemento("pdfaProperty", "category", p.categoria) +
                                elemento("pdfaProperty", "description", p.descricao));
    }
    campos += sequencia_de("pdfaSchema", "property", propriedades);
  }
  if (!e.tipos.empty()) {
    std::string tipos;
    for (const auto& t : e.tipos) tipos += tipo_extensao(t);
    campos += sequencia_de("pdfaSchema", "valueType", tipos);
  }
  return estrutura(campos);
}

}  // namespace

std::string descricao_esquemas_extensao(const std::vector<EsquemaExtensao>& esquemas) {
  if (esquemas.empty()) return {};
  bool com_tipos = false;
  std::string itens;
  for (const auto& e : esquemas) {
    com_tipos = com_tipos || !e.tipos.empty();
    itens += esquema_extensao(e);
  }
  std::string x =
      "<rdf:Description rdf:about='' xmlns:pdfaExtension='http://www.aiim.org/pdfa/ns/extension/' "
      "xmlns:pdfaSchema='http://www.aiim.org/pdfa/ns/schema#' "
      "xmlns:pdfaProperty='http://www.aiim.org/pdfa/ns/property#'";
  // The pdfaType and pdfaField namespaces are declared only when some schema defines value types,
  // the only elements that use those prefixes.
  if (com_tipos) {
    x += " xmlns:pdfaType='http://www.aiim.org/pdfa/ns/type#' "
         "xmlns:pdfaField='http://www.aiim.org/pdfa/ns/field#'";
  }
  x += "><pdfaExtension:schemas><rdf:Bag>" + itens + "</rdf:Bag></pdfaExtension:schemas>";
  return x + "</rdf:Description>";
}

std::string escapar_xml(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  std::size_t posicao = 0;
  while (posicao < texto.size()) {
    const std::size_t inicio = posicao;
    // On success this decodes one UTF-8 code point and moves `posicao` past it, while `inicio`
    // keeps where it began, so a valid character is copied as its own original bytes.
    const auto ponto = proximo_ponto_codigo(texto, posicao);
    if (!ponto) {
      saida += "\xEF\xBF\xBD";  // a malformed byte would make the packet unreadable
      continue;
    }
    if (!caractere_xml(*ponto)) continue;  // not even a character reference may carry it
    // For example, "a<b & 'c'" gives "a&lt;b &amp; &apos;c&apos;", and a tab is kept as it is.
    switch (*ponto) {
      case '&':
        saida += "&amp;";
        break;
      case '<':
        saida += "&lt;";
        break;
      case '>':
        saida += "&gt;";
        break;
      case '"':
        saida += "&quot;";
        break;
      case '\'':
        saida += "&apos;";
        break;
      default:
        saida.append(texto.substr(inicio, posicao - inicio));
    }
  }
  return saida;
}

std::string alternativa_xmp(std::string_view texto) {
  return "<rdf:Alt><rdf:li xml:lang='x-default'>" + escapar_xml(texto) + "</rdf:li></rdf:Alt>";
}

std::string sequencia_xmp(const std::vector<std::string>& textos) {
  return lista("Seq", textos);
}

std::string conjunto_xmp(const std::vector<std::string>& textos) {
  return lista("Bag", textos);
}

std::string escrever_pacote_xmp(const PacoteXmp& p) {
  const char* quebra = p.quebras_de_linha ? "\n" : "";
  std::string x = "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>";
  x += quebra;
  x += "<x:xmpmeta xmlns:x='adobe:ns:meta/'>";
  x += "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
  x += "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/' "
       "pdfaid:part='2' pdfaid:conformance='B' xmlns:dc='http://purl.org/dc/elements/1.1/'";
  // espacos_nomes goes inside the open start tag before its '>', so each declaration needs its
  // leading space. propriedades and descricoes are raw XML that is not escaped here, so the caller
  // must escape the texts inside them.
  x += p.espacos_nomes + ">";
  x += "<dc:title>" + alternativa_xmp(p.titulo) + "</dc:title>";
  x += p.propriedades;
  x += "</rdf:Description>";
  // Further descriptions come after the main one as sibling rdf:Description elements inside
  // rdf:RDF, which is where ler_esquemas_extensao looks for pdfaExtension:schemas.
  x += p.descricoes;
  x += "</rdf:RDF></x:xmpmeta>";
  x += quebra;
  x += "<?xpacket end='w'?>";
  return x;
}

}  // namespace zavel::pdf
