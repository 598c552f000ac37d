/*
 * Reads a manifest through the generic JSON reader, giving the keywords their own form that
 * accepts one string or a list.
 */
#include "pdf_export/leitura_manifesto.hpp"

namespace zavel::pdf_export {
namespace {

// A single keyword; the empty string means none.
struct FormaTextoUnico {
  static json::Leitura ler(const json::Json& valor, std::vector<std::string>& destino,
                           json::Origem origem) {
    std::string texto;
    auto leitura = json::Valor<std::string>::ler(valor, texto, origem);
    if (!leitura) return leitura;
    // An empty string leaves destino empty. Any other string replaces destino with just that
    // string, so "pdf" gives {"pdf"}.
    destino.clear();
    if (!texto.empty()) destino.push_back(std::move(texto));
    return {};
  }
};

}  // namespace

json::Leitura FormaPalavrasChave::ler(const json::Json& valor, std::vector<std::string>& destino,
                                      json::Origem) {
  return json::ler_sem_etiqueta<FormaTextoUnico, json::Valor<std::vector<std::string>>>(
      "PalavrasChave", valor, destino);
}

Resultado<Manifesto> ler_manifesto(const json::Json& valor) {
  return json::ler<Manifesto>(valor);
}

}  // namespace zavel::pdf_export
