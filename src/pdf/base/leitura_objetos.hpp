#pragma once

// Reading PDF objects with the texts the object model gives for a value of the wrong type,
// as both the PDF/A documents and the export jobs report them.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// Appends the stream's data, decoded through all its filters, to `destino` while `destino`
// stays within `limite` bytes. False when the data cannot be decoded or would pass the limit
// (a hostile stream may inflate to gigabytes); `destino` then holds what came before. A
// damaged stream may throw, as qpdf does.
bool acrescentar_dados_stream(QPDFObjectHandle stream, std::string& destino, std::size_t limite);

// Decodes the stream's data as a reader of page content does (every filter but the lossy
// ones) without keeping it, counting the decoded bytes against `restantes`, which loses what
// was decoded. qpdf's warning of a failure stays among the document's warnings. A damaged
// stream may throw, as qpdf does.
enum class DescodificacaoStream { completa, falhou, excede_limite };
DescodificacaoStream descodificar_sem_guardar(QPDFObjectHandle stream, std::size_t& restantes);

// qpdf's own wording for an operation on an object of the wrong type.
std::string erro_tipo(std::string_view esperado, QPDFObjectHandle objeto);

// The value (following a reference) as a dictionary.
Resultado<QPDFObjectHandle> ler_dicionario(QPDFObjectHandle objeto);

// An integer or real number rounded to a single-precision float, the precision the page
// geometry is computed in. qpdf keeps a real as its decimal text; that text is read straight
// into a float, so it is rounded once, whatever the process's locale.
Resultado<float> ler_numero_float(QPDFObjectHandle objeto);

// A rectangle's four numbers in the array's order ([x1 y1 x2 y2], not reordered): integers
// exactly, reals as `ler_numero_float` reads them.
struct Retangulo {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Why a value is not a rectangle, and the value at fault (the whole value, or the item).
enum class DefeitoRetangulo { nao_e_lista, sem_quatro_itens, item_nao_numerico };
struct NaoRetangulo {
  DefeitoRetangulo defeito;
  QPDFObjectHandle objeto;
};

// Whether an item may be a reference to a number.
enum class ItensIndiretos { seguir, recusar };

// Each caller words the failure its own way.
std::variant<Retangulo, NaoRetangulo> ler_retangulo(QPDFObjectHandle valor, ItensIndiretos itens);

}  // namespace zavel::pdf
