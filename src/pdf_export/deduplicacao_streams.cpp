#include "pdf_export/deduplicacao_streams.hpp"

#include <cstring>
#include <exception>
#include <optional>
#include <qpdf/Pipeline.hh>
#include <string>

#include "comum/hex.hpp"
#include "comum/numeros.hpp"
#include "comum/sha256.hpp"

namespace zavel::pdf_export {
namespace {

struct HashDigest {
  std::size_t operator()(const DigestSha256& digest) const {
    std::size_t valor;
    std::memcpy(&valor, digest.data(), sizeof valor);
    return valor;
  }
};

void acrescentar_forma(std::string& texto, QPDFObjectHandle valor);

// "<<" then "/key value" per entry with nothing between entries, then ">>". qpdf keeps the
// keys sorted and treats a null value as an absent key, as its writer does. Names are in
// their #-escaped form, so no name can run into the next entry.
void acrescentar_dicionario(std::string& texto, QPDFObjectHandle dicionario) {
  texto += "<<";
  for (const auto& chave : dicionario.getKeys()) {
    texto += QPDFObjectHandle::newName(chave).unparse();
    texto += ' ';
    acrescentar_forma(texto, dicionario.getKey(chave));
  }
  texto += ">>";
}

// The form of one value in the digest's text. Only equality of these texts matters: equal
// texts must mean values a reader takes as the same, so an integer and a real with the same
// value match, and strings are always written in hexadecimal (qpdf does not keep whether a
// string was literal or hexadecimal, and raw bytes could fake a delimiter).
void acrescentar_forma(std::string& texto, QPDFObjectHandle valor) {
  if (valor.isIndirect()) {
    texto += std::to_string(valor.getObjectID());
    texto += ' ';
    texto += std::to_string(valor.getGeneration());
    texto += " R";
    return;
  }
  switch (valor.getTypeCode()) {
    case ::ot_null:
      texto += "Null";
      return;
    case ::ot_boolean:
      texto += valor.getBoolValue() ? "true" : "false";
      return;
    case ::ot_integer:
      texto += std::to_string(valor.getIntValue());
      return;
    case ::ot_real:
      // A real by its value rounded to a 32-bit float, not by the text qpdf keeps: 1.0 and
      // 1.00 give "1".
      texto += formatar_decimal(static_cast<float>(valor.getNumericValue()));
      return;
    case ::ot_name:
      texto += valor.unparse();
      return;
    case ::ot_string:
      texto += '<';
      texto += codificar_hex(valor.getStringValue());
      texto += '>';
      return;
    case ::ot_array: {
      texto += '[';
      const int n = valor.getArrayNItems();
      for (int i = 0; i < n; ++i) {
        if (i > 0) texto += ' ';
        acrescentar_forma(texto, valor.getArrayItem(i));
      }
      texto += ']';
      return;
    }
    case ::ot_dictionary:
      acrescentar_dicionario(texto, valor);
      return;
    case ::ot_stream:
      acrescentar_dicionario(texto, valor.getDict());
      texto += "stream...endstream";
      return;
    default:
      texto += valor.unparse();
      return;
  }
}

// Feeds the stream's stored bytes into the digest without a copy of the whole data.
class PipelineSha256 : public Pipeline {
 public:
  explicit PipelineSha256(Sha256& sha) : Pipeline("sha256", nullptr), sha_(sha) {}
  void write(unsigned char const* dados, size_t tamanho) override {
    sha_.acrescentar(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
  }
  void finish() override {}

 private:
  Sha256& sha_;
};

// SHA-256 of the dictionary's text immediately followed by the stored bytes; nothing when
// the bytes cannot be read (such a stream is never merged).
std::optional<DigestSha256> digest_stream(QPDFObjectHandle stream) {
  Sha256 sha;
  std::string texto;
  acrescentar_dicionario(texto, stream.getDict());
  sha.acrescentar(texto);
  PipelineSha256 pipeline(sha);
  try {
    if (!stream.pipeStreamData(&pipeline, nullptr, 0, qpdf_dl_none, true)) return std::nullopt;
  } catch (const std::exception&) {
    // Data that cannot be read have no fingerprint: the stream is kept, never merged.
    return std::nullopt;
  }
  return sha.concluir();
}

// The kept stream when `valor` is a reference to a duplicate.
const QPDFObjectHandle* substituto(QPDFObjectHandle& valor, const MapaDuplicados& duplicados) {
  if (!valor.isIndirect()) return nullptr;
  const auto encontrado = duplicados.find(valor.getObjGen());
  return encontrado == duplicados.end() ? nullptr : &encontrado->second;
}

}  // namespace

void reescrever_referencias_duplicadas(QPDFObjectHandle objeto, const MapaDuplicados& duplicados) {
  if (objeto.isStream()) objeto = objeto.getDict();
  if (objeto.isArray()) {
    const int n = objeto.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      auto item = objeto.getArrayItem(i);
      if (const auto* novo = substituto(item, duplicados)) {
        objeto.setArrayItem(i, *novo);
      } else if (!item.isIndirect()) {
        reescrever_referencias_duplicadas(item, duplicados);
      }
    }
  } else if (objeto.isDictionary()) {
    for (const auto& chave : objeto.getKeys()) {
      auto valor = objeto.getKey(chave);
      if (const auto* novo = substituto(valor, duplicados)) {
        objeto.replaceKey(chave, *novo);
      } else if (!valor.isIndirect()) {
        reescrever_referencias_duplicadas(valor, duplicados);
      }
    }
  }
}

void deduplicar_streams(QPDF& documento) {
  std::unordered_map<DigestSha256, QPDFObjectHandle, HashDigest> primeiros;
  MapaDuplicados duplicados;
  // getAllObjects walks the object table in ascending id, so the first copy wins.
  for (auto& objeto : documento.getAllObjects()) {
    if (!objeto.isStream()) continue;
    const auto digest = digest_stream(objeto);
    if (!digest) continue;
    const auto [entrada, novo] = primeiros.try_emplace(*digest, objeto);
    if (!novo) duplicados.emplace(objeto.getObjGen(), entrada->second);
  }
  if (duplicados.empty()) return;

  for (auto& objeto : documento.getAllObjects()) {
    reescrever_referencias_duplicadas(objeto, duplicados);
  }
  reescrever_referencias_duplicadas(documento.getTrailer(), duplicados);
  // A null object is a missing one: nothing names it any more, so the writer leaves it out,
  // and its number stays taken.
  for (const auto& [id, kept] : duplicados) {
    documento.replaceObject(id, QPDFObjectHandle::newNull());
  }
}

}  // namespace zavel::pdf_export
