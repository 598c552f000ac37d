/*
 * Builds the command channel's error texts, with the missing-key text nested inside the
 * invalid-argument wrapper. It also looks up an argument by key, but only when the arguments are a
 * JSON object.
 */
#include "json/argumentos.hpp"

namespace zavel::json {

std::string texto_chave_em_falta(std::string_view comando, std::string_view chave) {
  return texto_argumento_invalido(
      comando, chave,
      "command " + std::string(comando) + " missing required key " + std::string(chave));
}

std::string texto_argumento_invalido(std::string_view comando, std::string_view chave,
                                     std::string_view texto_leitor) {
  return "invalid args `" + std::string(chave) + "` for command `" + std::string(comando) +
         "`: " + std::string(texto_leitor);
}

std::string texto_comando_desconhecido(std::string_view comando) {
  return "command " + std::string(comando) + " not found";
}

const Json* procurar_argumento(const Json& argumentos, std::string_view chave) {
  // Any non-object, null included, counts as having no arguments, so every key reads as missing.
  if (!argumentos.is_object()) return nullptr;
  const auto& objeto = argumentos.get_ref<const Json::object_t&>();
  const auto encontrado = objeto.find(chave);
  return encontrado == objeto.end() ? nullptr : &encontrado->second;
}

}  // namespace zavel::json
