/*
 * Stands in for a window in tests. Every operation call is logged in `chamadas` and can be made to
 * fail by name through `falhas`. A successful operation updates the fake's public state, which the
 * query methods then report back.
 */
#pragma once

// A window whose operations a test controls: each one is recorded, and any one can fail.

#include <map>
#include <string>
#include <vector>

#include "shell/base/operacoes_janela.hpp"

namespace zavel::shell::teste {

class JanelaFalsa : public OperacoesJanela {
 public:
  // Starts with one 1920 x 1080 monitor at the origin, so code that looks for a monitor finds one.
  JanelaFalsa() { lista_monitores.push_back(Monitor{{0, 0}, {1920, 1080}}); }

  // Operations called, in order ("mostrar", "definir_posicao 10,20", "script ...").
  std::vector<std::string> chamadas;
  // Operation name -> error text it fails with.
  std::map<std::string, std::string> falhas;

  // State returned by the queries. It changes only on successful operations, and tests may also
  // set it directly.
  bool esta_maximizada = false;
  Posicao posicao;
  Tamanho tamanho{800, 600};
  std::vector<Monitor> lista_monitores;
  // nullopt by default, so monitor_principal reports no primary monitor unless a test sets one.
  std::optional<Monitor> principal;
  // Cleared by a successful fechar or destruir; existe reports this value.
  bool viva = true;
  std::vector<std::string> scripts;
  std::vector<std::string> documentos;

  Resultado<void> mostrar() override { return operacao("mostrar"); }
  Resultado<void> focar() override { return operacao("focar"); }
  Resultado<void> maximizar() override {
    auto r = operacao("maximizar");
    if (r) esta_maximizada = true;
    return r;
  }
  Resultado<void> desmaximizar() override {
    auto r = operacao("desmaximizar");
    if (r) esta_maximizada = false;
    return r;
  }
  Resultado<void> definir_posicao(Posicao nova) override {
    // Logged as, for example, "definir_posicao 10,20"; posicao changes only on success.
    auto r = operacao("definir_posicao", std::to_string(nova.x) + "," + std::to_string(nova.y));
    if (r) posicao = nova;
    return r;
  }
  // Queries are never logged in `chamadas`. A query listed in `falhas` returns the error instead
  // of the value.
  Resultado<bool> maximizada() override { return consulta("maximizada", esta_maximizada); }
  Resultado<Posicao> posicao_exterior() override { return consulta("posicao_exterior", posicao); }
  Resultado<Tamanho> tamanho_exterior() override { return consulta("tamanho_exterior", tamanho); }
  Resultado<std::vector<Monitor>> monitores() override {
    return consulta("monitores", lista_monitores);
  }
  Resultado<std::optional<Monitor>> monitor_principal() override {
    return consulta("monitor_principal", principal);
  }
  Resultado<void> fechar() override {
    auto r = operacao("fechar");
    if (r) viva = false;
    return r;
  }
  Resultado<void> destruir() override {
    auto r = operacao("destruir");
    if (r) viva = false;
    return r;
  }
  Resultado<void> avaliar_script(const std::string& script) override {
    // Logged as plain "avaliar_script" without the script text; the text goes to `scripts` only on
    // success.
    auto r = operacao("avaliar_script");
    if (r) scripts.push_back(script);
    return r;
  }
  Resultado<void> carregar_html_alternativo(const std::string& html,
                                            const std::string& endereco) override {
    // The address is logged as the detail, and the html is stored in `documentos` only on success.
    auto r = operacao("carregar_html_alternativo", endereco);
    if (r) documentos.push_back(html);
    return r;
  }
  bool existe() override { return viva; }

 private:
  Resultado<void> operacao(const std::string& nome, const std::string& detalhe = "") {
    // An empty detail logs just the name, with no trailing space.
    chamadas.push_back(detalhe.empty() ? nome : nome + " " + detalhe);
    // The call is logged before the failure check, so a failing operation still appears in
    // `chamadas`.
    if (auto f = falhas.find(nome); f != falhas.end()) return falha(f->second);
    return {};
  }
  template <class T>
  Resultado<T> consulta(const std::string& nome, T valor) {
    if (auto f = falhas.find(nome); f != falhas.end()) return falha(f->second);
    return valor;
  }
};

}  // namespace zavel::shell::teste
