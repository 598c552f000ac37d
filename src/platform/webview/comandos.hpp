#pragma once

// The command channel as the program sees it: a page's call arrives as one request (name,
// JSON arguments, calling window, the page's top-level origin) after the permission check,
// and is answered exactly once through its responder, from any thread.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "comum/resultado.hpp"
#include "platform/memoria_partilhada.hpp"

namespace zavel::webview {

using Json = nlohmann::json;
// Answers keep their keys in the order the command wrote them: the page sees that order.
using JsonResposta = nlohmann::ordered_json;

// Bytes that cross the bridge outside the JSON (a file's contents), shared read-only.
using BytesPartilhados = std::shared_ptr<const platform::MemoriaPartilhada>;

// An answer of bytes: the page receives their Base64 text.
struct RespostaBytes {
  BytesPartilhados bytes;
};

// What a command answers: a JSON value, or bytes.
using Resposta = std::variant<JsonResposta, RespostaBytes>;

// One-shot answer to the page's promise: success carries an answer, failure one message text
// (the promise's rejection value). Copies share the slot; only the first answer counts.
class Responder {
 public:
  using Entrega = std::function<void(Resultado<Resposta>)>;
  explicit Responder(Entrega entrega);
  void operator()(Resultado<Resposta> resposta) const;
  void operator()(Resultado<JsonResposta> resposta) const;
  void operator()(Erro erro) const;

 private:
  struct Ranhura;
  std::shared_ptr<Ranhura> ranhura_;
};

struct PedidoComando {
  std::string comando;
  Json argumentos;     // always an object
  std::string janela;  // the calling window's label
  std::string origem;  // the top-level page's origin, e.g. "http://localhost:8080"
  Responder responder;
  // Arguments named in the configuration's `argumentos_base64` whose text the page's side
  // already decoded: the bytes under the argument's name, which is then absent from
  // `argumentos`. Only a text that is valid Base64 arrives this way.
  std::map<std::string, BytesPartilhados, std::less<>> bytes = {};
};

// The program's single command handler: true when it handled the request (it answers now or
// later); false leaves the answer to the framework (its not-found error).
using TratadorComandos = std::function<bool(PedidoComando&)>;

// Which page may call what. Commands of the framework's own default groups (events) need
// only `pagina_permitida`; every other command must also be in `comandos`.
struct Permissoes {
  std::function<bool(std::string_view janela, std::string_view origem)> pagina_permitida;
  std::set<std::string, std::less<>> comandos;
};

// The framework's refusal (its not-found text is json::texto_comando_desconhecido).
std::string texto_comando_recusado(std::string_view comando);

// Framework commands that pages reach through its page scripts.
inline constexpr std::string_view COMANDO_ESCUTAR = "evento:escutar";            // default group
inline constexpr std::string_view COMANDO_MENSAGEM = "dialogo:mensagem";         // never granted
inline constexpr std::string_view COMANDO_CONFIRMAR = "dialogo:confirmar";       // never granted
inline constexpr std::string_view COMANDO_ABRIR_ENDERECO = "abridor:abrir_url";  // never granted

// The framework's decision for one call, before the program sees it.
bool comando_autorizado(const Permissoes& permissoes, std::string_view janela,
                        std::string_view origem, std::string_view comando);

}  // namespace zavel::webview
