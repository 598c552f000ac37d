/*
 * Reads and writes the saved start address. Reading checks the UTF-8 and rejects a leading
 * byte-order mark. It then parses with nlohmann::json while a callback counts the top-level
 * url_destino keys, since the parsed object keeps only one of several. Every failure is reported
 * with a line and column that onde recomputes from a byte offset: syntax errors from the library,
 * and wrong shapes or types found after parsing.
 */
#include "shell/arranque/configuracao_wrapper.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "json/textos.hpp"

namespace zavel::shell {
namespace {

using Json = nlohmann::json;

// Line and column (1-based) of the byte `posicao`, as the reader's texts give them.
std::string onde(std::string_view texto, std::size_t posicao) {
  std::size_t linha = 1;
  std::size_t coluna = 0;
  for (std::size_t i = 0; i < posicao && i < texto.size(); ++i) {
    if (texto[i] == '\n') {
      ++linha;
      coluna = 0;
    } else {
      ++coluna;
    }
  }
  return " at line " + std::to_string(linha) + " column " + std::to_string(coluna);
}

Erro erro_em(std::string_view motivo, std::string_view texto, std::size_t posicao) {
  return falha(std::string(motivo) + onde(texto, posicao));
}

// The end of the value: the last byte that is not blank.
std::size_t fim_do_valor(std::string_view texto) {
  std::size_t fim = texto.size();
  while (fim > 0 && std::string_view(" \t\n\r").find(texto[fim - 1]) != std::string_view::npos) {
    --fim;
  }
  return fim;
}

}  // namespace

Resultado<ConfiguracaoWrapper> ler_configuracao_wrapper(std::string_view texto) {
  if (!g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr)) {
    return falha("stream did not contain valid UTF-8");
  }
  // The reader would skip a byte-order mark; the file's format has none.
  if (texto.substr(0, 3) == "\xEF\xBB\xBF") return erro_em("expected value", texto, 1);

  bool repetida = false;
  int chaves_url = 0;
  // Depth 1 keys belong to the outermost object. The callback keeps every value by returning true
  // and only records repeats.
  auto ao_ler = [&](int profundidade, Json::parse_event_t evento, Json& valor) {
    if (evento == Json::parse_event_t::key && profundidade == 1 && valor == "url_destino") {
      if (++chaves_url > 1) repetida = true;
    }
    return true;
  };
  Json valor;
  try {
    // Strict parsing is the library default, so anything after the value is a parse error;
    // comments are not accepted.
    valor = Json::parse(texto.begin(), texto.end(), ao_ler, true, false);
  } catch (const Json::parse_error& e) {
    std::string motivo = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    if (auto dois_pontos = motivo.find(": "); dois_pontos != std::string::npos) {
      // Keeps only the reason after the library's own position text, which onde replaces.
      motivo = motivo.substr(dois_pontos + 2);
    }
    // The library's byte offset is moved back one byte, clamped at zero, before the line and
    // column are computed.
    return erro_em(motivo, texto, e.byte > 0 ? e.byte - 1 : 0);
  }
  const std::size_t fim = fim_do_valor(texto);
  if (repetida) return erro_em("duplicate field `url_destino`", texto, fim);
  const Json* url = nullptr;
  if (valor.is_object()) {
    auto it = valor.find("url_destino");
    if (it == valor.end()) return erro_em("missing field `url_destino`", texto, fim);
    url = &*it;
  } else if (valor.is_array()) {
    if (valor.size() != 1) {
      return erro_em("invalid length " + std::to_string(valor.size()) +
                         ", expected struct ConfiguracaoWrapper with 1 element",
                     texto, fim);
    }
    // The array form carries the address as its only element.
    url = &valor[0];
  } else {
    return erro_em(json::tipo_invalido(valor, "struct ConfiguracaoWrapper").mensagem, texto, fim);
  }
  if (!url->is_string()) {
    return erro_em(json::tipo_invalido(*url, "a string").mensagem, texto, fim);
  }
  return ConfiguracaoWrapper{url->get<std::string>()};
}

std::string escrever_configuracao_wrapper(const ConfiguracaoWrapper& configuracao) {
  // UTF-8 kept as is; quote, backslash and control characters escaped.
  return "{\"url_destino\":" + Json(configuracao.url_destino).dump() + "}";
}

}  // namespace zavel::shell
