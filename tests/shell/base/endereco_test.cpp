// Start addresses against WHATWG's answers (what WebKit hands the navigation policy).

#include "shell/base/endereco.hpp"

#include <gtest/gtest.h>

namespace zavel::shell {
namespace {

// An input address and the text and host that validar_url_destino must return for it.
struct Normalizacao {
  const char* entrada;
  const char* texto;
  const char* host;
};

class EnderecoNormalizado : public ::testing::TestWithParam<Normalizacao> {};

TEST_P(EnderecoNormalizado, ComoOWhatwg) {
  const auto& c = GetParam();
  auto e = validar_url_destino(c.entrada);
  ASSERT_TRUE(e) << c.entrada << ": " << e.erro();
  EXPECT_EQ(e->texto, c.texto) << c.entrada;
  EXPECT_EQ(e->host, c.host) << c.entrada;
}

// Covers lowercasing the scheme and host, dropping default ports, resolving dot segments,
// shorthand and hex IPv4 forms, IPv6 compression, punycode for a non-ASCII host, trimming outer
// spaces, removing tabs and newlines, percent-encoding a space in the path, backslashes read as
// slashes, a missing "//", percent-decoding in the host, an empty userinfo dropped, and malformed
// percent escapes kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Tabela, EnderecoNormalizado,
    ::testing::Values(
        Normalizacao{"HTTP://EXEMPLO.PT", "http://exemplo.pt/", "exemplo.pt"},
        Normalizacao{"https://Exemplo.PT:443/a/../b?x#y", "https://exemplo.pt/b?x#y", "exemplo.pt"},
        Normalizacao{"http://exemplo.pt:80/", "http://exemplo.pt/", "exemplo.pt"},
        Normalizacao{"http://exemplo.pt:8080", "http://exemplo.pt:8080/", "exemplo.pt"},
        Normalizacao{"http://0x7f.1/", "http://127.0.0.1/", "127.0.0.1"},
        Normalizacao{"http://127.1/", "http://127.0.0.1/", "127.0.0.1"},
        Normalizacao{"http://192.168.0.10:8080/x", "http://192.168.0.10:8080/x", "192.168.0.10"},
        Normalizacao{"http://[::1]:8080/", "http://[::1]:8080/", "[::1]"},
        Normalizacao{"http://[0:0::1]/", "http://[::1]/", "[::1]"},
        Normalizacao{"https://münchen.de/", "https://xn--mnchen-3ya.de/", "xn--mnchen-3ya.de"},
        Normalizacao{"  http://exemplo.pt/  ", "http://exemplo.pt/", "exemplo.pt"},
        Normalizacao{"http://exem\tplo.pt/\n", "http://exemplo.pt/", "exemplo.pt"},
        Normalizacao{"http://exemplo.pt/a b", "http://exemplo.pt/a%20b", "exemplo.pt"},
        Normalizacao{"http:\\\\exemplo.pt\\a", "http://exemplo.pt/a", "exemplo.pt"},
        Normalizacao{"http:exemplo.pt", "http://exemplo.pt/", "exemplo.pt"},
        Normalizacao{"http://%41.pt/", "http://a.pt/", "a.pt"},
        Normalizacao{"http://1.2.3.x/", "http://1.2.3.x/", "1.2.3.x"},
        Normalizacao{"http://@exemplo.pt/", "http://exemplo.pt/", "exemplo.pt"},
        Normalizacao{"http://exemplo.pt/a%zz?b=%#c%4", "http://exemplo.pt/a%zz?b=%#c%4",
                     "exemplo.pt"},
        Normalizacao{"https://app.exemplo.pt/caminho?q=1#f", "https://app.exemplo.pt/caminho?q=1#f",
                     "app.exemplo.pt"}));

// An address that must be refused, and the text the refusal message must start with.
struct Recusa {
  const char* entrada;
  const char* prefixo;  // the message starts with it
};

class EnderecoRecusado : public ::testing::TestWithParam<Recusa> {};

// kHttp is the whole message for a wrong scheme or for credentials; kInvalido is only the start,
// with the parser's own text after it.
constexpr char kHttp[] = "O URL tem de usar HTTP ou HTTPS e não pode conter credenciais";
constexpr char kInvalido[] = "URL inválido: ";

TEST_P(EnderecoRecusado, ComAMensagemDaValidacao) {
  const auto& c = GetParam();
  auto e = validar_url_destino(c.entrada);
  // The streamed text is evaluated only when the assertion fails, that is when e holds an address,
  // so e->texto is valid there.
  ASSERT_FALSE(e) << c.entrada << " -> " << e->texto;
  // rfind from position 0 can only match at the start, so it returns 0 exactly when the message
  // begins with the prefix.
  EXPECT_EQ(e.erro().rfind(c.prefixo, 0), 0u) << c.entrada << ": " << e.erro();
}

// Parse failures (no host, a space or < in the host, no scheme, an octet above 255, an unclosed
// bracket, an encoded space in the host) get kInvalido; any user or password, even with an empty
// user name, and any scheme other than HTTP or HTTPS get kHttp.
INSTANTIATE_TEST_SUITE_P(
    Tabela, EnderecoRecusado,
    ::testing::Values(Recusa{"http://", kInvalido}, Recusa{"http://exem plo.pt/", kInvalido},
                      Recusa{"http://a<b/", kInvalido}, Recusa{"exemplo.pt", kInvalido},
                      Recusa{"", kInvalido}, Recusa{"http://999.1.1.1/", kInvalido},
                      Recusa{"http://[::1/", kInvalido}, Recusa{"http://ex%20mplo.pt/", kInvalido},
                      Recusa{"http://user:pw@exemplo.pt/", kHttp},
                      Recusa{"http://user@exemplo.pt/", kHttp},
                      Recusa{"http://:pw@exemplo.pt/", kHttp}, Recusa{"ftp://exemplo.pt/", kHttp},
                      Recusa{"file:///tmp/x", kHttp}, Recusa{"mailto:a@b.pt", kHttp}));

// A message longer than the prefix shows that the parser's text was added after it.
TEST(Endereco, ARecusaDeUmTextoQueNaoEEnderecoTrazOTextoDoAnalisador) {
  auto e = validar_url_destino("não é um endereço");
  ASSERT_FALSE(e);
  EXPECT_GT(e.erro().size(), std::string(kInvalido).size());
}

}  // namespace
}  // namespace zavel::shell
