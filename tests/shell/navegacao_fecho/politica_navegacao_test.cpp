/*
 * Checks the navigation policy for the domain app.velto.example. Each address is parsed by
 * analisar_endereco and decided before the request by decidir_navegacao. When that decision leaves
 * it open as permitir_ate_resposta, the address is decided again at the response, for the main
 * frame and for frames below it. Further tests cover new windows, external links, the text of
 * refusal lines and unparsable input.
 */
#include "shell/navegacao_fecho/politica_navegacao.hpp"

#include <gtest/gtest.h>

namespace zavel::shell {
namespace {

constexpr std::string_view DOMINIO = "app.velto.example";

struct CasoNavegacao {
  const char* nome;
  const char* endereco;
  bool get;
  // The decision before the request; get is false for a non-GET request such as a form post.
  Decisao navegacao;
  // At the response of the main frame, where the first decision left it open.
  Decisao resposta_principal;
};

// Makes gtest name each parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const CasoNavegacao& caso, std::ostream* saida) {
  *saida << caso.nome;
}

class PoliticaNavegacao : public ::testing::TestWithParam<CasoNavegacao> {};

TEST_P(PoliticaNavegacao, DecideAntesEDepoisDaResposta) {
  const auto& caso = GetParam();
  auto endereco = analisar_endereco(caso.endereco);
  // Stops the case with the parser's error when the address cannot be read.
  ASSERT_TRUE(endereco) << endereco.erro();
  EXPECT_EQ(decidir_navegacao(*endereco, DOMINIO, caso.get), caso.navegacao);
  // resposta_principal is read only for open decisions; the trailing {} in the other cases is
  // never looked at.
  if (caso.navegacao == Decisao::permitir_ate_resposta) {
    // true marks the main frame.
    EXPECT_EQ(decidir_resposta(*endereco, DOMINIO, true), caso.resposta_principal);
    // Frames below the main one are not policed.
    EXPECT_EQ(decidir_resposta(*endereco, DOMINIO, false), Decisao::permitir);
  }
}

using D = Decisao;
// On the domain, any port, path, case, scheme http or https, POST or credentials is allowed. Other
// hosts, including a subdomain or the parent domain, wait for the response and then go to the
// browser, but a POST goes there at once. Credentials elsewhere, mailto, file, ftp, javascript and
// other about: addresses are blocked. about:blank, about:srcdoc, data and blob wait and are then
// blocked in the main frame.
INSTANTIATE_TEST_SUITE_P(
    Enderecos, PoliticaNavegacao,
    ::testing::Values(
        CasoNavegacao{"https_no_dominio", "https://app.velto.example/", true, D::permitir, {}},
        CasoNavegacao{"outra_porta_caminho_consulta",
                      "https://app.velto.example:8443/a/b?c=1#d",
                      true,
                      D::permitir,
                      {}},
        // WebKit hands hosts in lower case; the one parser reads every host the same way.
        CasoNavegacao{
            "anfitriao_em_maiusculas", "https://APP.Velto.Example/x", true, D::permitir, {}},
        CasoNavegacao{"percentagem_solta", "https://app.velto.example/a%zz", true, D::permitir, {}},
        CasoNavegacao{"http_no_dominio", "http://app.velto.example/x", true, D::permitir, {}},
        CasoNavegacao{"post_no_dominio", "https://app.velto.example/form", false, D::permitir, {}},
        // Credentials on the authorised domain are not looked at.
        CasoNavegacao{
            "credenciais_no_dominio", "https://u:p@app.velto.example/", true, D::permitir, {}},
        CasoNavegacao{"subdominio", "https://x.app.velto.example/", true, D::permitir_ate_resposta,
                      D::abrir_no_navegador},
        CasoNavegacao{"dominio_pai", "https://velto.example/", true, D::permitir_ate_resposta,
                      D::abrir_no_navegador},
        CasoNavegacao{"outro_anfitriao", "https://example.org/p", true, D::permitir_ate_resposta,
                      D::abrir_no_navegador},
        CasoNavegacao{"post_para_fora", "https://example.org/p", false, D::abrir_no_navegador, {}},
        CasoNavegacao{"utilizador_fora", "https://u@example.org/", true, D::bloquear, {}},
        CasoNavegacao{"senha_fora", "https://:p@example.org/", true, D::bloquear, {}},
        CasoNavegacao{"utilizador_e_senha_fora", "http://u:p@example.org/", true, D::bloquear, {}},
        CasoNavegacao{"mailto", "mailto:a@example.org", true, D::bloquear, {}},
        CasoNavegacao{"file", "file:///etc/passwd", true, D::bloquear, {}},
        CasoNavegacao{"ftp", "ftp://example.org/", true, D::bloquear, {}},
        CasoNavegacao{"javascript", "javascript:alert(1)", true, D::bloquear, {}},
        CasoNavegacao{"about_blank", "about:blank", true, D::permitir_ate_resposta, D::bloquear},
        CasoNavegacao{"about_srcdoc", "about:srcdoc", true, D::permitir_ate_resposta, D::bloquear},
        CasoNavegacao{"about_outro", "about:config", true, D::bloquear, {}},
        CasoNavegacao{"data", "data:text/html,<p>x</p>", true, D::permitir_ate_resposta,
                      D::bloquear},
        CasoNavegacao{"blob", "blob:https://app.velto.example/1", true, D::permitir_ate_resposta,
                      D::bloquear}));

TEST(PoliticaNavegacao, NovaJanelaNuncaAbre) {
  const auto decidir = [](const char* texto) {
    // Dereferences without checking, relying on every address given here being parseable.
    return decidir_nova_janela(*analisar_endereco(texto), DOMINIO);
  };
  // Even an address on the domain never opens a new window; a plain foreign web address goes to
  // the browser instead.
  EXPECT_EQ(decidir("https://app.velto.example/outra"), Decisao::bloquear);
  EXPECT_EQ(decidir("https://example.org/"), Decisao::abrir_no_navegador);
  EXPECT_EQ(decidir("https://u:p@example.org/"), Decisao::bloquear);
  EXPECT_EQ(decidir("mailto:a@example.org"), Decisao::bloquear);
}

TEST(LigacaoExterna, SoWebNoutroAnfitriaoSemCredenciais) {
  const auto externa = [](const char* texto) {
    return e_ligacao_externa(*analisar_endereco(texto), DOMINIO);
  };
  EXPECT_TRUE(externa("http://example.org"));
  // The scheme is matched without regard to case; ws and addresses with credentials are not
  // external links.
  EXPECT_TRUE(externa("HTTPS://example.org"));
  EXPECT_FALSE(externa("https://app.velto.example/"));
  EXPECT_FALSE(externa("https://user@example.org/"));
  EXPECT_FALSE(externa("ws://example.org/"));
}

TEST(PoliticaNavegacao, LinhasDeRecusa) {
  // Both lines are a fixed prefix followed by the address exactly as given.
  EXPECT_EQ(linha_navegacao_bloqueada("mailto:a@b"),
            "Navegação bloqueada fora do domínio autorizado: mailto:a@b");
  EXPECT_EQ(linha_nova_janela_bloqueada("https://x/"),
            "Abertura de nova janela bloqueada: https://x/");
}

TEST(PoliticaNavegacao, EnderecoIlegivelEUmaFalha) {
  // Unparsable text yields a falsy result instead of an address.
  EXPECT_FALSE(analisar_endereco("não é um endereço"));
}

}  // namespace
}  // namespace zavel::shell
