/*
 * Reads back the PDF/A extension schemas that an XMP packet declares, parsing it with libxml2 into
 * a tree freed by unique_ptr. ler_esquemas_extensao finds rdf:RDF, then each pdfaExtension:schemas
 * Bag under a top-level rdf:Description, and passes each item to ler_esquema. campos_de turns
 * either RDF structure form into a map by name, and textos and sequencia draw required texts and
 * lists from that map, nesting through the property, value type and field readers. An item that
 * breaks any rule yields nothing and is skipped without failing the packet;
 * juntar_esquemas_extensao merges lists by namespace URI.
 */
#include "pdf/base/esquemas_extensao.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "pdf/base/leitura_objetos.hpp"

namespace zavel::pdf {
namespace {

constexpr char kRdf[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr char kExtensao[] = "http://www.aiim.org/pdfa/ns/extension/";
constexpr char kEsquema[] = "http://www.aiim.org/pdfa/ns/schema#";
constexpr char kPropriedade[] = "http://www.aiim.org/pdfa/ns/property#";
constexpr char kTipo[] = "http://www.aiim.org/pdfa/ns/type#";
constexpr char kCampo[] = "http://www.aiim.org/pdfa/ns/field#";

// A document packet past this is not read: real ones are a few kilobytes.
constexpr std::size_t kLimitePacote = 16u << 20;

// libxml2 hands text as xmlChar, an unsigned char; this views it as char for strcmp and
// std::string.
const char* texto_xml(const xmlChar* t) {
  return reinterpret_cast<const char*>(t);
}

// These deleters free the parsed tree, and each string libxml2 allocates, on every return path.
struct LibertarDocumento {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocumentoXml = std::unique_ptr<xmlDoc, LibertarDocumento>;

struct LibertarTexto {
  void operator()(xmlChar* t) const { xmlFree(t); }
};
using TextoXml = std::unique_ptr<xmlChar, LibertarTexto>;

// Matches by namespace URI, not by prefix, so any prefix bound to the URI serves; an element with
// no namespace never matches.
bool elemento(const xmlNode* no, const char* espaco, const char* nome) {
  return no->type == XML_ELEMENT_NODE && no->ns && no->ns->href &&
         std::strcmp(texto_xml(no->ns->href), espaco) == 0 &&
         std::strcmp(texto_xml(no->name), nome) == 0;
}

// Returns only element children, in document order; text, whitespace and comments between them are
// skipped.
std::vector<xmlNode*> filhos(xmlNode* no) {
  std::vector<xmlNode*> saida;
  for (xmlNode* f = no->children; f; f = f->next) {
    if (f->type == XML_ELEMENT_NODE) saida.push_back(f);
  }
  return saida;
}

// Reads only an attribute in the RDF namespace, such as rdf:resource or rdf:parseType; the copy
// libxml2 allocates is freed when `valor` goes out of scope.
std::optional<std::string> atributo_rdf(xmlNode* no, const char* nome) {
  TextoXml valor(xmlGetNsProp(no, reinterpret_cast<const xmlChar*>(nome),
                              reinterpret_cast<const xmlChar*>(kRdf)));
  if (!valor) return std::nullopt;
  return std::string(texto_xml(valor.get()));
}

// One field of a structure: an element, or an attribute of its rdf:Description.
struct Campo {
  xmlNode* no = nullptr;
  std::string texto;  // the attribute's value when `no` is absent
};

// A simple value: an element holding only text (or naming a resource), or an attribute.
std::optional<std::string> texto_de(const Campo& c) {
  // An attribute field is already text, and an element with element children is a structure rather
  // than a text. Otherwise rdf:resource wins over content, and failing that the whole text content
  // is used: <pdfaSchema:prefix>ex</pdfaSchema:prefix> gives "ex".
  if (!c.no) return c.texto;
  if (!filhos(c.no).empty()) return std::nullopt;
  if (auto recurso = atributo_rdf(c.no, "resource")) return recurso;
  TextoXml conteudo(xmlNodeGetContent(c.no));
  return std::string(conteudo ? texto_xml(conteudo.get()) : "");
}

// The items of an rdf:Seq or rdf:Bag value.
std::optional<std::vector<xmlNode*>> itens(const Campo& c, const char* lista) {
  // An attribute cannot hold a list. The element must hold exactly one child element, the named
  // rdf:Seq or rdf:Bag, whose children are all rdf:li; an empty list gives an empty vector.
  if (!c.no) return std::nullopt;
  const auto f = filhos(c.no);
  if (f.size() != 1 || !elemento(f[0], kRdf, lista)) return std::nullopt;
  auto li = filhos(f[0]);
  for (auto* item : li) {
    if (!elemento(item, kRdf, "li")) return std::nullopt;
  }
  return li;
}

// The fields of a structure in the namespace `espaco`, by name: an element of parseType
// Resource, or one holding a single rdf:Description (fields as elements or attributes).
// Nothing when a field is of another namespace, unknown or repeated.
using Campos = std::map<std::string, Campo>;
std::optional<Campos> campos_de(xmlNode* no, const char* espaco,
                                std::initializer_list<const char*> conhecidos) {
  struct Lido {
    const xmlNs* espaco;
    std::string nome;
    Campo campo;
  };
  std::vector<Lido> lidos;
  xmlNode* descricao = nullptr;
  // A missing parseType is nullopt, which never equals "Resource", so the element is then read in
  // the nested rdf:Description form.
  if (atributo_rdf(no, "parseType") == "Resource") {
    descricao = no;
  } else {
    const auto f = filhos(no);
    if (f.size() != 1 || !elemento(f[0], kRdf, "Description")) return std::nullopt;
    descricao = f[0];
    // In the rdf:Description form, its attributes outside the RDF namespace are fields too, while
    // rdf:about is skipped. In the parseType form, the element's own attributes are not read.
    for (xmlAttr* a = descricao->properties; a; a = a->next) {
      if (a->ns && a->ns->href && std::strcmp(texto_xml(a->ns->href), kRdf) == 0) continue;
      TextoXml valor(xmlNodeListGetString(descricao->doc, a->children, 1));
      lidos.push_back(
          {a->ns, texto_xml(a->name), Campo{nullptr, valor ? texto_xml(valor.get()) : ""}});
    }
  }
  for (auto* f : filhos(descricao)) lidos.push_back({f->ns, texto_xml(f->name), Campo{f, {}}});
  Campos campos;
  for (auto& lido : lidos) {
    const bool do_espaco =
        lido.espaco && lido.espaco->href && std::strcmp(texto_xml(lido.espaco->href), espaco) == 0;
    const bool conhecido = std::any_of(conhecidos.begin(), conhecidos.end(),
                                       [&](const char* k) { return lido.nome == k; });
    // One stray entry rejects the whole structure: a field in another namespace, a name not in
    // `conhecidos`, or a second field with the same name, even when one is an attribute and the
    // other an element.
    if (!do_espaco || !conhecido || !campos.emplace(lido.nome, lido.campo).second) {
      return std::nullopt;
    }
  }
  return campos;
}

// The texts of `nomes`, each required, in that order.
std::optional<std::vector<std::string>> textos(const Campos& campos,
                                               std::initializer_list<const char*> nomes) {
  // Texts come out in the order of `nomes`, so callers index them by position.
  std::vector<std::string> saida;
  for (const char* nome : nomes) {
    auto it = campos.find(nome);
    if (it == campos.end()) return std::nullopt;
    auto texto = texto_de(it->second);
    if (!texto) return std::nullopt;
    saida.push_back(std::move(*texto));
  }
  return saida;
}

// Each item of the Seq `nome` read by `ler`; empty when the field is absent and optional.
template <class T, class F>
std::optional<std::vector<T>> sequencia(const Campos& campos, const char* nome, bool exigida,
                                        F ler) {
  auto it = campos.find(nome);
  if (it == campos.end()) {
    if (exigida) return std::nullopt;
    return std::vector<T>{};
  }
  auto li = itens(it->second, "Seq");
  if (!li) return std::nullopt;
  std::vector<T> saida;
  // A single item that fails makes the whole sequence fail.
  for (auto* item : *li) {
    auto lido = ler(item);
    if (!lido) return std::nullopt;
    saida.push_back(std::move(*lido));
  }
  return saida;
}

std::optional<CampoExtensao> ler_campo(xmlNode* no) {
  auto c = campos_de(no, kCampo, {"name", "valueType", "description"});
  if (!c) return std::nullopt;
  auto t = textos(*c, {"name", "valueType", "description"});
  if (!t) return std::nullopt;
  return CampoExtensao{(*t)[0], (*t)[1], (*t)[2]};
}

std::optional<TipoExtensao> ler_tipo(xmlNode* no) {
  auto c = campos_de(no, kTipo, {"type", "namespaceURI", "prefix", "description", "field"});
  if (!c) return std::nullopt;
  auto t = textos(*c, {"type", "namespaceURI", "prefix", "description"});
  // field is required, though an empty Seq passes and gives no fields.
  auto campos = sequencia<CampoExtensao>(*c, "field", true, ler_campo);
  if (!t || !campos) return std::nullopt;
  return TipoExtensao{(*t)[0], (*t)[1], (*t)[2], (*t)[3], std::move(*campos)};
}

// Trims a copy for the comparison only, so " internal\n" passes but ler_propriedade keeps the
// untrimmed text. Text that is all whitespace trims to empty and fails.
bool categoria_valida(std::string categoria) {
  const auto espaco = " \t\r\n";
  categoria.erase(0, categoria.find_first_not_of(espaco));
  categoria.erase(categoria.find_last_not_of(espaco) + 1);
  return categoria == "internal" || categoria == "external";
}

std::optional<PropriedadeExtensao> ler_propriedade(xmlNode* no) {
  auto c = campos_de(no, kPropriedade, {"name", "valueType", "category", "description"});
  if (!c) return std::nullopt;
  auto t = textos(*c, {"name", "valueType", "category", "description"});
  if (!t || !categoria_valida((*t)[2])) return std::nullopt;
  return PropriedadeExtensao{(*t)[0], (*t)[1], (*t)[2], (*t)[3]};
}

std::optional<EsquemaExtensao> ler_esquema(xmlNode* no) {
  // property and valueType are optional, while schema, namespaceURI and prefix must all be present
  // as texts.
  auto c = campos_de(no, kEsquema, {"schema", "namespaceURI", "prefix", "property", "valueType"});
  if (!c) return std::nullopt;
  auto t = textos(*c, {"schema", "namespaceURI", "prefix"});
  auto propriedades = sequencia<PropriedadeExtensao>(*c, "property", false, ler_propriedade);
  auto tipos = sequencia<TipoExtensao>(*c, "valueType", false, ler_tipo);
  if (!t || !propriedades || !tipos) return std::nullopt;
  return EsquemaExtensao{(*t)[0], (*t)[1], (*t)[2], std::move(*propriedades), std::move(*tipos)};
}

// Searches depth-first over each sibling and its descendants, and the first rdf:RDF in document
// order wins, so the packet may wrap it in other elements or not at all.
xmlNode* procurar_rdf(xmlNode* no) {
  for (; no; no = no->next) {
    if (elemento(no, kRdf, "RDF")) return no;
    if (no->type != XML_ELEMENT_NODE) continue;
    if (auto* dentro = procurar_rdf(no->children)) return dentro;
  }
  return nullptr;
}

}  // namespace

std::vector<EsquemaExtensao> ler_esquemas_extensao(std::string_view pacote) {
  static std::once_flag iniciado;
  // libxml2's global state is set up once per process, and call_once keeps concurrent first calls
  // from racing.
  std::call_once(iniciado, [] { xmlInitParser(); });
  std::vector<EsquemaExtensao> esquemas;
  // This bound also keeps the size within the int that xmlReadMemory takes.
  if (pacote.size() > kLimitePacote) return esquemas;
  // No network, no messages on the standard error stream; entities are not substituted.
  DocumentoXml doc(xmlReadMemory(pacote.data(), static_cast<int>(pacote.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  // XMP allows no document type: one may only define entities, as a hostile packet would.
  if (!doc || doc->intSubset || doc->extSubset) return esquemas;
  xmlNode* rdf = procurar_rdf(xmlDocGetRootElement(doc.get()));
  if (!rdf) return esquemas;
  // Reads only rdf:Description elements directly under rdf:RDF, and only their
  // pdfaExtension:schemas properties. A malformed Bag is skipped, and each schema item stands
  // alone, so a bad item drops only itself.
  for (auto* descricao : filhos(rdf)) {
    if (!elemento(descricao, kRdf, "Description")) continue;
    for (auto* propriedade : filhos(descricao)) {
      if (!elemento(propriedade, kExtensao, "schemas")) continue;
      auto li = itens(Campo{propriedade, {}}, "Bag");
      if (!li) continue;
      for (auto* item : *li) {
        if (auto esquema = ler_esquema(item)) esquemas.push_back(std::move(*esquema));
      }
    }
  }
  return esquemas;
}

std::vector<EsquemaExtensao> esquemas_extensao_do_documento(QPDF& documento) {
  try {
    // qpdf gives a null for a missing key, so a catalog without Metadata ends up as something that
    // is not a stream.
    auto metadados = documento.getTrailer().getKey("/Root").getKey("/Metadata");
    if (!metadados.isStream()) return {};
    std::string pacote;
    // A false return from acrescentar_dados_stream, which is given kLimitePacote as its bound,
    // leaves the document declaring nothing.
    if (!acrescentar_dados_stream(metadados, pacote, kLimitePacote)) return {};
    return ler_esquemas_extensao(pacote);
  } catch (const std::exception&) {
    // Damaged metadata declare nothing.
    return {};
  }
}

void juntar_esquemas_extensao(std::vector<EsquemaExtensao>& esquemas,
                              const std::vector<EsquemaExtensao>& novos) {
  // Schemas are matched by namespace URI alone, and the first one is kept. With esquemas holding
  // URI A and novos [A, B, B], only one B is added, because each addition is seen by the later
  // ones.
  for (const auto& novo : novos) {
    const bool visto = std::any_of(esquemas.begin(), esquemas.end(), [&](const auto& e) {
      return e.espaco_nomes == novo.espaco_nomes;
    });
    if (!visto) esquemas.push_back(novo);
  }
}

}  // namespace zavel::pdf
