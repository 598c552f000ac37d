/*
 * Wraps Enchant for spell checking: a CorretorOrtografico holds one broker and, once built by
 * criar_corretor_ortografico, one dictionary that sugerir and adicionar_palavra use. The deleter
 * frees the dictionary through its broker before it frees the broker. Enchant errors are read back
 * as text and returned as failures.
 */
#include "platform/corretor_ortografico.hpp"

#include <enchant.h>

#include <array>

namespace zavel::platform {

struct CorretorOrtografico {
  EnchantBroker* broker = nullptr;
  EnchantDict* dicionario = nullptr;
};

void LibertarCorretor::operator()(CorretorOrtografico* corretor) const {
  if (corretor->dicionario != nullptr) {
    enchant_broker_free_dict(corretor->broker, corretor->dicionario);
  }
  enchant_broker_free(corretor->broker);
  delete corretor;
}

namespace {

constexpr std::array<const char*, 3> kIdiomas{"pt_PT", "pt_BR", "pt"};

std::string texto_ou(const char* texto, std::string_view alternativa) {
  return texto != nullptr && *texto != '\0' ? std::string(texto) : std::string(alternativa);
}

Erro erro_do_dicionario(EnchantDict* dicionario) {
  return falha(texto_ou(enchant_dict_get_error(dicionario), "erro desconhecido do Enchant"));
}

}  // namespace

Resultado<std::optional<Corretor>> criar_corretor_ortografico() {
  EnchantBroker* broker = enchant_broker_init();
  if (broker == nullptr) return falha("o Enchant não pôde ser iniciado");
  Corretor corretor(new CorretorOrtografico{broker, nullptr});
  // Languages are tried in the order pt_PT, pt_BR, pt, and the first one that exists is taken.
  // When none exists, the answer is an empty optional, not a failure.
  for (const char* idioma : kIdiomas) {
    if (!enchant_broker_dict_exists(broker, idioma)) continue;
    corretor->dicionario = enchant_broker_request_dict(broker, idioma);
    // A dictionary that exists but cannot be requested fails the whole call without trying the
    // next language.
    if (corretor->dicionario == nullptr) {
      return falha(texto_ou(enchant_broker_get_error(broker), "dicionário indisponível"));
    }
    return std::optional<Corretor>(std::move(corretor));
  }
  return std::optional<Corretor>();
}

Resultado<std::vector<std::string>> sugerir(CorretorOrtografico& corretor, std::string_view palavra,
                                            std::size_t maximo) {
  std::size_t quantas = 0;
  char** lista = enchant_dict_suggest(corretor.dicionario, palavra.data(),
                                      static_cast<ssize_t>(palavra.size()), &quantas);
  // A null list is a failure only when Enchant reports an error; otherwise there are simply no
  // suggestions.
  if (lista == nullptr) {
    const char* erro = enchant_dict_get_error(corretor.dicionario);
    if (erro != nullptr && *erro != '\0') return falha(erro);
    return std::vector<std::string>{};
  }
  std::vector<std::string> sugestoes;
  // Stops at Enchant's count, at maximo or at a null entry, whichever comes first; a maximo of 0
  // gives an empty list.
  for (std::size_t i = 0; i < quantas && i < maximo && lista[i] != nullptr; ++i) {
    sugestoes.emplace_back(lista[i]);
  }
  enchant_dict_free_string_list(corretor.dicionario, lista);
  return sugestoes;
}

Resultado<void> adicionar_palavra(CorretorOrtografico& corretor, std::string_view palavra) {
  // The add returns nothing, so a failure shows only in the dictionary's error text afterwards.
  enchant_dict_add(corretor.dicionario, palavra.data(), static_cast<ssize_t>(palavra.size()));
  const char* erro = enchant_dict_get_error(corretor.dicionario);
  if (erro != nullptr && *erro != '\0') return erro_do_dicionario(corretor.dicionario);
  return {};
}

}  // namespace zavel::platform
