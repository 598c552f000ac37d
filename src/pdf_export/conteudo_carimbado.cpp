#include "pdf_export/conteudo_carimbado.hpp"

#include <exception>
#include <map>
#include <optional>
#include <qpdf/Pl_String.hh>
#include <set>
#include <string>

#include "comum/sha256.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf_export/estado_conteudo.hpp"

namespace zavel::pdf_export {
namespace {

using Objeto = QPDFObjectHandle;

// The stream's data with every filter undone, or none when a filter is unknown, lossy or
// meets damaged data (the raw bytes then stay where they are, for readers that cope).
std::optional<std::string> descodificado(Objeto stream) {
  // Data kept in another file: not ours to rewrite.
  if (stream.getDict().hasKey("/F")) return std::nullopt;
  std::string dados;
  Pl_String destino("conteudo", nullptr, dados);
  bool filtrado = false;
  try {
    if (!stream.pipeStreamData(&destino, &filtrado, 0, qpdf_dl_specialized, true, true)) {
      return std::nullopt;
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!filtrado && stream.getDict().hasKey("/Filter")) return std::nullopt;
  return dados;
}

// A digest of the stream's filters and stored bytes; none for what is no readable stream.
std::optional<DigestSha256> resumo_bytes(Objeto stream) {
  if (!stream.isStream()) return std::nullopt;
  try {
    auto dict = stream.getDict();
    Sha256 resumo;
    resumo.acrescentar(dict.getKey("/Filter").unparse());
    resumo.acrescentar(" ");
    resumo.acrescentar(dict.getKey("/DecodeParms").unparse());
    resumo.acrescentar(" ");
    auto dados = stream.getRawStreamData();
    resumo.acrescentar(
        std::string_view(reinterpret_cast<const char*>(dados->getBuffer()), dados->getSize()));
    return resumo.concluir();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

UsosConteudo contar_usos_conteudo(QPDF& documento, const PaginasSaida& paginas) {
  // Streams of the same filters and bytes count as one: the save stores them once, and a
  // stamp joined to one copy would keep its drawing twice in the file.
  std::map<DigestSha256, int> por_bytes;
  std::map<QPDFObjGen, std::optional<DigestSha256>> bytes_de;
  std::vector<QPDFObjGen> referencias;
  std::set<QPDFObjGen> vistas;
  for (const auto& id : paginas) {
    if (!vistas.insert(id).second) continue;
    auto pagina = documento.getObjectByObjGen(id);
    if (!pagina.isDictionary()) continue;
    auto conteudos = pagina.getKey("/Contents");
    std::vector<Objeto> streams;
    if (conteudos.isArray()) {
      streams = conteudos.getArrayAsVector();
    } else {
      streams.push_back(conteudos);
    }
    for (auto& c : streams) {
      if (!c.isIndirect()) continue;
      auto [it, novo] = bytes_de.try_emplace(c.getObjGen());
      if (novo) it->second = resumo_bytes(c);
      if (it->second) ++por_bytes[*it->second];
      referencias.push_back(c.getObjGen());
    }
  }
  UsosConteudo usos;
  for (const auto& ref : referencias) {
    const auto& resumo = bytes_de[ref];
    if (resumo) {
      usos[ref] = por_bytes[*resumo];
    } else {
      ++usos[ref];
    }
  }
  return usos;
}

bool juntar_carimbo_ao_conteudo(QPDF& documento, Objeto pagina,
                                const std::vector<Objeto>& conteudos, std::string_view carimbo,
                                const UsosConteudo& usos) {
  std::string dados;
  for (auto c : conteudos) {
    if (!c.isIndirect() || !c.isStream()) return false;
    const auto u = usos.find(c.getObjGen());
    if (u == usos.end() || u->second != 1) return false;
    auto d = descodificado(c);
    if (!d) return false;
    // Streams of one page join at token boundaries; a line feed keeps the last token of
    // one apart from the first of the next, where no white space does already.
    dados += *d;
    if (!dados.empty() && dados.back() != '\n' && dados.back() != '\r') dados += '\n';
  }
  if (!deixa_estado_inicial(dados)) dados = "q\n" + dados + "Q\n";
  dados += carimbo;
  if (conteudos.empty()) {
    auto novo = pdf::adicionar_stream(documento, Objeto::newDictionary(), std::move(dados));
    if (!novo) return false;
    pagina.replaceKey("/Contents", *novo);
    return true;
  }
  auto primeiro = conteudos.front();
  auto dict = primeiro.getDict();
  auto antes = dict.shallowCopy();
  for (const char* chave : {"/Filter", "/DecodeParms", "/DL"}) dict.removeKey(chave);
  if (!pdf::definir_conteudo_stream(primeiro, std::move(dados))) {
    for (const auto& chave : antes.getKeys()) dict.replaceKey(chave, antes.getKey(chave));
    return false;
  }
  pagina.replaceKey("/Contents", primeiro);
  return true;
}

}  // namespace zavel::pdf_export
