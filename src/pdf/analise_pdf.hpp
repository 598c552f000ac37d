#pragma once

// What the page learns of a PDF before working with it: whether it is a PDF at all,
// encrypted, signed, and declared PDF/A in its XMP metadata.

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "comum/conteudo_recebido.hpp"
#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

struct ResultadoAnalisePdf {
  bool valido = false;
  bool encriptado = false;
  bool assinado = false;
  bool pdfa = false;

  bool operator==(const ResultadoAnalisePdf&) const = default;
};

// Keys always in the order valido, encriptado, assinado, pdfa.
nlohmann::ordered_json para_json(const ResultadoAnalisePdf& r);

// The only error is Base64 that does not decode; bytes that are no PDF answer all false.
Resultado<ResultadoAnalisePdf> analisar_pdf_base64(const std::string& base64);

// The same on the PDF as the page sent it (bytes or Base64 text).
Resultado<ResultadoAnalisePdf> analisar_pdf_recebido(ConteudoRecebido pdf);

// The same on bytes already decoded, read where they lie.
ResultadoAnalisePdf analisar_pdf_bytes(std::string_view bytes);

using ReferenciasVisitadas = std::set<QPDFObjGen>;

// True when some object of the document is, or holds, a signature field (`FT` /Sig) or a
// signature dictionary (`Type` /Sig with non-null `ByteRange` and `Contents`).
bool documento_assinado(QPDF& documento);

// The walk from one object: references are followed once each (recorded in `visitados`),
// arrays and dictionaries entered, stream dictionaries not. It keeps its own list of
// pending objects, so long reference chains do not grow the machine stack.
bool procurar_assinatura(QPDF& documento, QPDFObjectHandle objeto, ReferenciasVisitadas& visitados);

// The null object, or a reference that leads to null or to no object.
bool objeto_pdf_nulo(QPDF& documento, QPDFObjectHandle objeto);

// The catalog's `Metadata` stream, decoded, holds "pdfaid:part".
bool declara_pdfa(QPDF& documento);

// The same without decryption: in an encrypted document the bytes searched are the ones the
// file (`ficheiro`, the bytes it was loaded from) stores, decoded by the stream's filters. A
// metadata stream left unencrypted (EncryptMetadata false) is read as stored.
bool declara_pdfa(QPDF& documento, std::optional<std::string_view> ficheiro);

}  // namespace zavel::pdf
