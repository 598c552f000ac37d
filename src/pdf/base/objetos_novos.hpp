#pragma once

// New objects always take the document's highest object number plus one, generation 0, and
// objects that stop being referenced are never removed from the document in memory.

#include <functional>
#include <string>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

QPDFObjectHandle adicionar_objeto(QPDF& qpdf, QPDFObjectHandle objeto);

using TrocaObjeto = std::function<QPDFObjectHandle(QPDFObjectHandle)>;

// A copy of a value in which direct arrays and dictionaries are copied at every depth and
// every reference is replaced by what `referencia` gives for it. A direct number, name,
// string, boolean or null is copied, or, inside an array or dictionary, replaced by what
// `escalar` gives for it when given.
QPDFObjectHandle copiar_valor(QPDFObjectHandle valor, const TrocaObjeto& referencia,
                              const TrocaObjeto& escalar = nullptr);

// A new stream whose dictionary holds `dicionario`'s keys and whose content is `conteudo`,
// stored by the compression rule (see definir_conteudo_stream).
Resultado<QPDFObjectHandle> adicionar_stream(QPDF& qpdf, QPDFObjectHandle dicionario,
                                             std::string conteudo);

// The stream compression rule: a stream without `Filter` is deflated (zlib format) and gets
// `Filter` /FlateDecode only when that saves more than 19 bytes; otherwise it keeps its plain
// content. A stream that has a `Filter` takes the content as it is.
Resultado<void> definir_conteudo_stream(QPDFObjectHandle stream, std::string conteudo);

// zlib-format deflate; the error is zlib's own text.
Resultado<std::string> deflate_zlib(std::string_view dados);

}  // namespace zavel::pdf
