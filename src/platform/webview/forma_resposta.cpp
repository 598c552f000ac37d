/*
 * Converts an answer between its four forms and a Trama in both directions, and into the JSC value
 * given to the relay. trama_da_resposta visits the variant and moves the text into the frame's
 * content, writing a block answer as two decimal numbers joined by one space. resposta_da_trama
 * reverses this by frame type and parses that pair strictly. valor_da_resposta only reads the
 * variant, so the caller keeps the form.
 */
#include "platform/webview/forma_resposta.hpp"

#include <charconv>
#include <string_view>
#include <utility>

namespace zavel::webview {
namespace {

// Visitor with one overload per alternative; every frame it builds carries the request's `id` and
// leaves the last field empty.
struct ParaTrama {
  std::uint64_t id;
  Trama operator()(RespostaTexto&& r) const {
    return {TipoTrama::texto, id, std::move(r.texto), {}};
  }
  Trama operator()(RespostaJson&& r) const { return {TipoTrama::json, id, std::move(r.json), {}}; }
  Trama operator()(RespostaErro&& r) const {
    return {TipoTrama::erro, id, std::move(r.mensagem), {}};
  }
  // The two numbers become the content text, e.g. numero 7 and tamanho 1024 give "7 1024".
  Trama operator()(RespostaBloco&& r) const {
    return {TipoTrama::bloco_resposta,
            id,
            std::to_string(r.numero) + " " + std::to_string(r.tamanho),
            {}};
  }
};

// Accepts only digits, exactly one space, then digits to the end: "7 1024" gives {7, 1024}, while
// "7  1024", "7 1024 ", "-1 5" or an empty text give nothing, since from_chars skips no spaces and
// takes no sign here.
std::optional<RespostaBloco> bloco_do_texto(std::string_view t) {
  RespostaBloco bloco{};
  const char* fim = t.data() + t.size();
  auto [p, e] = std::from_chars(t.data(), fim, bloco.numero);
  if (e != std::errc() || p == fim || *p != ' ') return std::nullopt;
  auto [q, f] = std::from_chars(p + 1, fim, bloco.tamanho);
  if (f != std::errc() || q != fim) return std::nullopt;
  return bloco;
}

}  // namespace

Trama trama_da_resposta(std::uint64_t id, FormaResposta forma) {
  return std::visit(ParaTrama{id}, std::move(forma));
}

// Any frame type outside the four answer types yields nothing, so the caller can tell a non-answer
// from an answer.
std::optional<FormaResposta> resposta_da_trama(Trama trama) {
  switch (trama.tipo) {
    case TipoTrama::texto:
      return RespostaTexto{std::move(trama.conteudo)};
    case TipoTrama::json:
      return RespostaJson{std::move(trama.conteudo)};
    case TipoTrama::erro:
      return RespostaErro{std::move(trama.conteudo)};
    case TipoTrama::bloco_resposta:
      if (auto bloco = bloco_do_texto(trama.conteudo)) return *bloco;
      return RespostaErro{"invalid command answer"};
    default:
      return std::nullopt;
  }
}

// An error form matches none of the branches and becomes JavaScript null.
JSCValue* valor_da_resposta(JSCContext* contexto, const FormaResposta& forma) {
  if (const auto* r = std::get_if<RespostaTexto>(&forma)) {
    GBytes* bytes = g_bytes_new_static(r->texto.data(), r->texto.size());
    JSCValue* valor = jsc_value_new_string_from_bytes(contexto, bytes);
    g_bytes_unref(bytes);
    return valor;
  }
  if (const auto* r = std::get_if<RespostaJson>(&forma)) {
    return jsc_value_new_array(contexto, G_TYPE_STRING, r->json.c_str(), G_TYPE_NONE);
  }
  if (const auto* r = std::get_if<RespostaBloco>(&forma)) {
    return jsc_value_new_array(contexto, G_TYPE_DOUBLE, static_cast<double>(r->numero),
                               G_TYPE_DOUBLE, static_cast<double>(r->tamanho), G_TYPE_NONE);
  }
  return jsc_value_new_null(contexto);
}

}  // namespace zavel::webview
