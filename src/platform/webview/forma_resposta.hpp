#pragma once

// The shapes an answer takes on its way to the page, defined once for both processes: the
// program gives them (as WebKit's reply or as a frame on the page's connection), the web
// extension reads them off the connection, and both hand the relay the same values.

#include <jsc/jsc.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/webview/ligacao_direta.hpp"

namespace zavel::webview {

struct RespostaTexto {
  std::string texto;  // valid UTF-8: the page uses it as it is, unparsed
};
struct RespostaJson {
  std::string json;  // any other value
};
struct RespostaErro {
  std::string mensagem;  // the refusal's text
};
struct RespostaBloco {
  std::uint64_t numero;  // the block that carries the bytes, sent before this answer
  std::uint64_t tamanho;
};
using FormaResposta = std::variant<RespostaTexto, RespostaJson, RespostaErro, RespostaBloco>;

// The frame that answers request `id` in this form.
Trama trama_da_resposta(std::uint64_t id, FormaResposta forma);
// The form a frame answers in; none for a frame that is no answer. A block answer that does
// not say "número tamanho" is an error.
std::optional<FormaResposta> resposta_da_trama(Trama trama);

// What the relay is given for an answer that is no refusal: a text as one string, JSON as an
// array holding its text, a block as [number, size] (two numbers, which no other form is).
JSCValue* valor_da_resposta(JSCContext* contexto, const FormaResposta& forma);

}  // namespace zavel::webview
