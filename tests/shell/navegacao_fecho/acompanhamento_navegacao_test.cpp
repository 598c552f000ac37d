#include "shell/navegacao_fecho/acompanhamento_navegacao.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zavel::shell {
namespace {

// The authorised domain is localhost.
ClasseEndereco classificar(std::string_view endereco) {
  if (endereco.starts_with("http://localhost")) return ClasseEndereco::no_dominio;
  if (endereco.starts_with("http://") || endereco.starts_with("https://")) {
    return ClasseEndereco::externo;
  }
  // about:, data: and any other scheme fall here.
  return ClasseEndereco::outro;
}

// The two start phases and the two failure phases differ only in the boolean passed to the same
// handler.
enum class Fase { iniciado, iniciado_pelo_programa, pedido, confirmado, falhou, parado, terminado };

struct Passo {
  Fase fase;
  std::string endereco;
  std::string efeitos;  // what the shell does, in short
};

std::string resumir(const EfeitosCarregamento& e) {
  std::string s;
  // Joins the parts with single spaces and no leading space, for example "registar pagina".
  auto juntar = [&s](const std::string& parte) { s += (s.empty() ? "" : " ") + parte; };
  if (e.registar_navegacao) juntar("registar");
  if (e.pagina_atual) juntar("pagina");
  // Gives, for instance, "linha[Navegação bloqueada fora do domínio autorizado: about:blank]".
  if (!e.linha_bloqueada.empty()) juntar("linha[" + e.linha_bloqueada + "]");
  if (e.voltar) juntar("voltar");
  if (!e.abrir_no_navegador.empty()) juntar("navegador:" + e.abrir_no_navegador);
  // Success and failure both report endereco_concluido, which may differ from the event's address
  // (see "endereço estrangeiro recusado").
  if (e.conclusao == Conclusao::sucesso) juntar("sucesso:" + e.endereco_concluido);
  if (e.conclusao == Conclusao::falha) juntar("falha:" + e.endereco_concluido);
  return s;
}

EfeitosCarregamento dar(AcompanhamentoNavegacao& a, const Passo& p) {
  switch (p.fase) {
    case Fase::iniciado:
      return ao_iniciar_carregamento(a, p.endereco, false, classificar);
    case Fase::iniciado_pelo_programa:
      return ao_iniciar_carregamento(a, p.endereco, true, classificar);
    case Fase::pedido:
      return ao_pedir_documento(a, p.endereco, classificar);
    case Fase::confirmado:
      return ao_confirmar_documento(a, p.endereco, classificar);
    case Fase::falhou:
      return ao_falhar_carregamento(a, p.endereco, false, classificar);
    case Fase::parado:
      return ao_falhar_carregamento(a, p.endereco, true, classificar);
    case Fase::terminado:
      return ao_terminar_carregamento(a, p.endereco);
  }
  // Keeps every path of the function returning a value.
  return {};
}

const std::string A = "http://localhost:8080/a.html";
const std::string B = "http://localhost:8080/b.html";
const std::string FORA = "http://127.0.0.1:8080/x.html";
// Same text as the refusal line the navigation policy builds for a blocked address.
const std::string BLOQUEADA = "Navegação bloqueada fora do domínio autorizado: ";

// Each case is one load of the main frame after the page A; at a load the page started the
// view still shows A. What iframes do never reaches these events.
struct Caso {
  const char* nome;
  std::vector<Passo> passos;
};

TEST(AcompanhamentoNavegacao, SoOsFactosDoQuadroPrincipalContam) {
  // A load is registered once, at the first domain address it reaches: at a program start, at a
  // page's request, or at confirmation when there is no request. After a refused about:blank the
  // finish asks to go back. In the refused-port case, a program load that lands on about:blank
  // reports the failed address instead. A stopped foreign request ends as a success of A, because
  // A is still shown.
  const std::vector<Caso> casos = {
      {"arranque no domínio",
       {{Fase::iniciado_pelo_programa, A, "registar"},
        {Fase::pedido, A, ""},
        {Fase::confirmado, A, "pagina"},
        {Fase::terminado, A, "sucesso:" + A}}},
      {"a página vai para outra página do domínio",
       {{Fase::iniciado, A, ""},
        {Fase::pedido, B, "registar"},
        {Fase::confirmado, B, "pagina"},
        {Fase::terminado, B, "sucesso:" + B}}},
      {"a página vai para about:blank",
       {{Fase::iniciado, A, ""},
        {Fase::confirmado, "about:blank", "pagina linha[" + BLOQUEADA + "about:blank]"},
        {Fase::terminado, "about:blank", "voltar"}}},
      {"porta recusada pelo motor",
       {{Fase::iniciado_pelo_programa, "http://localhost:6000/", "registar"},
        {Fase::confirmado, "about:blank", "pagina"},
        {Fase::terminado, "about:blank", "falha:http://localhost:6000/"}}},
      {"o programa pede about:blank",
       {{Fase::iniciado_pelo_programa, "about:blank", ""},
        {Fase::confirmado, "about:blank", "pagina linha[" + BLOQUEADA + "about:blank]"},
        {Fase::terminado, "about:blank", "voltar"}}},
      {"endereço estrangeiro recusado na resposta",
       {{Fase::iniciado, A, ""},
        {Fase::pedido, FORA, ""},
        {Fase::parado, FORA, "pagina"},
        {Fase::terminado, A, "sucesso:" + A}}},
      {"endereço estrangeiro inalcançável",
       {{Fase::iniciado, A, ""},
        {Fase::pedido, FORA, ""},
        {Fase::falhou, FORA, "pagina navegador:" + FORA},
        {Fase::terminado, A, ""}}},
      {"endereço do domínio inalcançável",
       {{Fase::iniciado, A, ""},
        {Fase::pedido, B, "registar"},
        {Fase::falhou, B, "falha:" + B},
        {Fase::terminado, A, ""}}},
      {"ecrã sem ligação do endereço que falhou",
       {{Fase::iniciado_pelo_programa, B, "registar"},
        {Fase::pedido, B, ""},
        {Fase::confirmado, B, "pagina"},
        {Fase::terminado, B, "sucesso:" + B}}},
      {"regresso a uma página guardada, sem pedido",
       {{Fase::iniciado, B, ""},
        {Fase::confirmado, A, "registar pagina"},
        {Fase::terminado, A, "sucesso:" + A}}},
      {"redireção de fora para o domínio",
       {{Fase::iniciado, A, ""},
        {Fase::pedido, FORA, ""},
        {Fase::pedido, B, "registar"},
        {Fase::confirmado, B, "pagina"},
        {Fase::terminado, B, "sucesso:" + B}}},
      {"endereço do domínio que a página dá a si própria, antes de sair dele",
       {{Fase::iniciado, A + "#secao", ""},
        {Fase::pedido, FORA, ""},
        {Fase::parado, FORA, "pagina"}}},
  };
  for (const Caso& c : casos) {
    // Names the case, and below it the address, in any failure message.
    SCOPED_TRACE(c.nome);
    // A new tracker for each case, so the cases share no state.
    AcompanhamentoNavegacao a;
    for (const Passo& p : c.passos) {
      SCOPED_TRACE(p.endereco);
      EXPECT_EQ(resumir(dar(a, p)), p.efeitos);
    }
  }
}

TEST(AcompanhamentoNavegacao, CadaCarregamentoComecaDeNovo) {
  AcompanhamentoNavegacao a;
  // A refused about: document, then the way back to the page: no stale refusal or failure.
  EXPECT_EQ(resumir(dar(a, {Fase::iniciado, A, ""})), "");
  EXPECT_EQ(resumir(dar(a, {Fase::confirmado, "about:blank", ""})),
            "pagina linha[" + BLOQUEADA + "about:blank]");
  // After the refusal, a new start from the program registers A, and its finish reports success
  // rather than going back.
  EXPECT_EQ(resumir(dar(a, {Fase::iniciado_pelo_programa, A, ""})), "registar");
  EXPECT_EQ(resumir(dar(a, {Fase::confirmado, A, ""})), "pagina");
  EXPECT_EQ(resumir(dar(a, {Fase::terminado, A, ""})), "sucesso:" + A);
  // A failed load, then a new one that finishes.
  EXPECT_EQ(resumir(dar(a, {Fase::iniciado, A, ""})), "");
  EXPECT_EQ(resumir(dar(a, {Fase::pedido, B, ""})), "registar");
  EXPECT_EQ(resumir(dar(a, {Fase::falhou, B, ""})), "falha:" + B);
  // After B failed, the next load of B confirms and finishes as a success with no stale failure.
  EXPECT_EQ(resumir(dar(a, {Fase::iniciado, A, ""})), "");
  EXPECT_EQ(resumir(dar(a, {Fase::pedido, B, ""})), "registar");
  EXPECT_EQ(resumir(dar(a, {Fase::confirmado, B, ""})), "pagina");
  EXPECT_EQ(resumir(dar(a, {Fase::terminado, B, ""})), "sucesso:" + B);
}

}  // namespace
}  // namespace zavel::shell
