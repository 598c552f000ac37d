/*
 * Tests the JSON record reader. Specialisations of Registo and Etiquetado tell ler<T> how each
 * test struct maps to JSON, in either object form or array form. Each failure comes back as one
 * message about the first problem found. Parameterised cases pin the exact wording of those
 * messages and the order in which keys, elements and missing fields are judged. Further tests
 * cover the decimal and quoted-text formatters those messages use, and the command-argument
 * helpers built on the reader.
 */
#include "json/leitura.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/argumentos.hpp"
#include "nome_caso.hpp"

namespace registos {

// Small records that use every kind of field the reader offers.
struct Ponto {
  // Required, so an absent x is reported as missing and a negative one as an invalid u32 value.
  std::uint32_t x = 0;
  // Declared opcional: absent or null leaves it empty, but the array form must still give an
  // element for it.
  std::optional<std::string> rotulo;
  // Set to "azul" when the key is absent, yet an explicit null is a type error, not a request for
  // the default.
  std::string cor;
};

// Holds one field of each kind the reader handles, so each case can aim at a single type's error.
struct Tipos {
  std::string texto;
  bool ligado = false;
  double real = 0;
  // Accepts 0 to 255 inclusive; 300 and -1 are both value errors.
  std::uint8_t u8 = 0;
  std::uint32_t u32 = 0;
  // Accepts up to 18446744073709551615. One more no longer parses as an integer, so it fails as a
  // floating point type.
  std::uint64_t u64 = 0;
  std::vector<std::uint32_t> lista;
  // A fixed-size array that needs exactly four elements; too few and too many get different
  // wordings.
  std::array<double, 4> quatro{};
  // Declared por_omissao without a value, so leaving it out of the object, or off the end of the
  // array form, leaves it empty.
  std::optional<Ponto> ponto;
};

// One alternative of Figura, chosen by the tag text "circulo".
struct Circulo {
  std::uint32_t r = 0;
};

// The other alternative, tagged "quadrado"; canto may be left off, as in ["quadrado",3].
struct Quadrado {
  std::uint32_t lado = 0;
  std::optional<Ponto> canto;
};

struct Figura {
  // Filled according to the "forma" tag named in Etiquetado<Figura>; the tag itself is no field of
  // either alternative.
  std::variant<Circulo, Quadrado> forma;
};

}  // namespace registos

namespace zavel::json {

// Describes Ponto to the reader. nome is the text after "expected" in type and length errors, and
// campos lists the fields in declaration order, each with its key, member pointer and rule for
// absence.
template <>
struct Registo<registos::Ponto> {
  using M = registos::Ponto;
  static constexpr std::string_view nome = "struct Ponto";
  // The third argument of por_omissao is the value used when "cor" is absent.
  static constexpr auto campos = std::tuple{obrigatorio("x", &M::x), opcional("rotulo", &M::rotulo),
                                            por_omissao("cor", &M::cor, "azul")};
};

// The tuple order is the element order of the array form, so ["t",true,1,...] fills texto, ligado,
// real and so on in turn.
template <>
struct Registo<registos::Tipos> {
  using M = registos::Tipos;
  static constexpr std::string_view nome = "struct Tipos";
  static constexpr auto campos =
      std::tuple{obrigatorio("texto", &M::texto), obrigatorio("ligado", &M::ligado),
                 obrigatorio("real", &M::real),   obrigatorio("u8", &M::u8),
                 obrigatorio("u32", &M::u32),     obrigatorio("u64", &M::u64),
                 obrigatorio("lista", &M::lista), obrigatorio("quatro", &M::quatro),
                 por_omissao("ponto", &M::ponto)};
};

// Its nome is used when the array form of Figura gives too few elements after the tag, as in
// ["circulo"].
template <>
struct Registo<registos::Circulo> {
  static constexpr std::string_view nome = "struct variant Figura::Circulo";
  static constexpr auto campos = std::tuple{obrigatorio("r", &registos::Circulo::r)};
};

template <>
struct Registo<registos::Quadrado> {
  static constexpr std::string_view nome = "struct variant Figura::Quadrado";
  // canto is por_omissao, so ["quadrado",3] reads with two of three elements, while a surplus
  // after it is still counted against this list.
  static constexpr auto campos = std::tuple{obrigatorio("lado", &registos::Quadrado::lado),
                                            por_omissao("canto", &registos::Quadrado::canto)};
};

// Describes an internally tagged choice. The key named by etiqueta picks the alternative, variante
// points at the std::variant member, and nomes gives each alternative's tag in variant order.
template <>
struct Etiquetado<registos::Figura> {
  static constexpr std::string_view nome = "internally tagged enum Figura";
  static constexpr std::string_view etiqueta = "forma";
  static constexpr auto variante = &registos::Figura::forma;
  // Entry i names alternative i of the variant. Matching is exact, so "Circulo" is an unknown
  // variant.
  static constexpr std::array<std::string_view, 2> nomes{"circulo", "quadrado"};
};

}  // namespace zavel::json

namespace zavel::json {
namespace {

// The reader's text for the JSON text, or "" when it reads.
template <class T>
std::string problema(const char* texto) {
  // Only the reader's verdict is compared; success collapses to "" so every case is one string
  // comparison.
  const auto lido = ler<T>(Json::parse(texto));
  return lido ? "" : lido.erro();
}

struct Caso {
  const char* json;
  const char* esperado;  // "" when the value reads
};

void PrintTo(const Caso& caso, std::ostream* saida) {
  teste::escrever_nome_caso(caso.json, saida);
}

// Every field of Tipos at a valid value, with u8, u32 and u64 at their maximums, so the upper
// bounds are shown to be inclusive; ponto is left out.
constexpr const char* TIPOS_VALIDO =
    R"({"texto":"t","ligado":true,"real":1,"u8":255,"u32":4294967295,)"
    R"("u64":18446744073709551615,"lista":[],"quatro":[1,2,3,4]})";

// Shares its name with the record but lives in zavel::json, so the record is always written as
// registos::Tipos here.
class Tipos : public ::testing::TestWithParam<Caso> {};

// Only the first problem is reported, so a case with several faults shows which one the reader
// judges first.
TEST_P(Tipos, DaOTextoDoPrimeiroProblema) {
  EXPECT_EQ(problema<registos::Tipos>(GetParam().json), GetParam().esperado);
}

// Integer fields reject any floating point form, even 1.0 and 1e2, and the message shows the
// number in forma_decimal's form ("100.0"). A key's type or value error comes before any missing
// field, as {"u8":300} shows.
INSTANTIATE_TEST_SUITE_P(
    Leitor, Tipos,
    ::testing::Values(
        Caso{TIPOS_VALIDO, ""},
        // Missing fields come after all present keys, in declaration order.
        Caso{"{}", "missing field `texto`"},
        Caso{R"({"texto":"t","real":1})", "missing field `ligado`"},
        Caso{R"({"u8":300})", "invalid value: integer `300`, expected u8"},
        // Keys are read in ascending byte order: "lista" after "ligado", "real" before "texto".
        Caso{R"({"texto":5,"real":"x"})", "invalid type: string \"x\", expected f64"},
        Caso{R"({"lista":null,"ligado":null})", "invalid type: null, expected a boolean"},
        // A key written twice keeps its last value.
        Caso{R"({"texto":5,"texto":"t","ligado":true,"real":1,"u8":1,"u32":1,"u64":1,)"
             R"("lista":[],"quatro":[1,2,3,4]})",
             ""},
        Caso{R"({"texto":null})", "invalid type: null, expected a string"},
        Caso{R"({"texto":true})", "invalid type: boolean `true`, expected a string"},
        Caso{R"({"ligado":"sim"})", "invalid type: string \"sim\", expected a boolean"},
        Caso{R"({"ligado":0})", "invalid type: integer `0`, expected a boolean"},
        Caso{R"({"real":[]})", "invalid type: sequence, expected f64"},
        Caso{R"({"real":{}})", "invalid type: map, expected f64"},
        Caso{R"({"u8":-1})", "invalid value: integer `-1`, expected u8"},
        Caso{R"({"u32":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        Caso{R"({"u32":2.5})", "invalid type: floating point `2.5`, expected u32"},
        Caso{R"({"u32":1e2})", "invalid type: floating point `100.0`, expected u32"},
        Caso{R"({"u32":1.0})", "invalid type: floating point `1.0`, expected u32"},
        Caso{R"({"u64":-9223372036854775808})",
             "invalid value: integer `-9223372036854775808`, expected u64"},
        // Too large for 64 bits: the parsed value is a floating point number.
        Caso{R"({"u64":18446744073709551616})",
             "invalid type: floating point `1.8446744073709552e19`, expected u64"},
        Caso{R"({"lista":{}})", "invalid type: map, expected a sequence"},
        Caso{R"({"lista":[1,-2]})", "invalid value: integer `-2`, expected u32"},
        Caso{R"({"quatro":[1,2,3]})", "invalid length 3, expected an array of length 4"},
        Caso{R"({"quatro":[1,2,3,4,5]})", "invalid length 5, expected fewer elements in array"},
        Caso{R"({"quatro":[1,2,"3",4,5]})", "invalid type: string \"3\", expected f64"},
        Caso{R"({"quatro":"1234"})",
             "invalid type: string \"1234\", expected an array of length 4"},
        // Nested records: the problem inside is reported as it is.
        Caso{R"({"ponto":{"x":-1}})", "invalid value: integer `-1`, expected u32"},
        Caso{R"({"ponto":{}})", "missing field `x`"},
        Caso{R"({"ponto":7})", "invalid type: integer `7`, expected struct Ponto"},
        Caso{"5", "invalid type: integer `5`, expected struct Tipos"},
        Caso{"null", "invalid type: null, expected struct Tipos"},
        // Array form.
        Caso{R"(["t",true,1,1,1,1,[],[1,2,3,4]])", ""},
        Caso{R"(["t",true,1,1,1,1,[],[1,2,3,4],null])", ""},
        Caso{R"(["t",true,1])", "invalid length 3, expected struct Tipos with 9 elements"},
        Caso{R"(["t",true,1,1,1,1,[],[1,2,3,4],null,0])",
             "invalid length 10, expected fewer elements in array"},
        // Elements are read before the length is judged.
        Caso{R"(["t",true,"x",1,1,1,[],[1,2,3,4],null,0])",
             "invalid type: string \"x\", expected f64"}));

// Ponto mixes the three kinds of field, so these cases show how each behaves when absent, null or
// short in the array form.
class PontoCasos : public ::testing::TestWithParam<Caso> {};

TEST_P(PontoCasos, DaOTextoDoPrimeiroProblema) {
  EXPECT_EQ(problema<registos::Ponto>(GetParam().json), GetParam().esperado);
}

// [1,null] reads because the trailing por_omissao cor may be left off the array, while [1] fails
// because the opcional rotulo may not.
INSTANTIATE_TEST_SUITE_P(
    Leitor, PontoCasos,
    ::testing::Values(Caso{R"({"x":1})", ""}, Caso{R"({"x":1,"rotulo":null})", ""},
                      Caso{R"({"x":1,"rotulo":5})", "invalid type: integer `5`, expected a string"},
                      Caso{R"({"x":1,"cor":null})", "invalid type: null, expected a string"},
                      // An optional field may not be left out of the array form.
                      Caso{"[1]", "invalid length 1, expected struct Ponto with 3 elements"},
                      Caso{"[]", "invalid length 0, expected struct Ponto with 3 elements"},
                      Caso{"[1,null]", ""}, Caso{R"([1,"r","c"])", ""},
                      Caso{R"([1,"r","c",4])",
                           "invalid length 4, expected fewer elements in array"}));

// Covers both forms of the tagged choice: an object holding the tag key, and an array whose first
// element is the tag.
class FiguraCasos : public ::testing::TestWithParam<Caso> {};

TEST_P(FiguraCasos, DaOTextoDoPrimeiroProblema) {
  EXPECT_EQ(problema<registos::Figura>(GetParam().json), GetParam().esperado);
}

// In array form the tag comes first and the remaining elements fill the chosen alternative's
// fields in order. A wrong element count is therefore reported without the tag, as 0 for
// ["circulo"].
INSTANTIATE_TEST_SUITE_P(
    Leitor, FiguraCasos,
    ::testing::Values(
        Caso{R"({"forma":"circulo","r":2})", ""}, Caso{R"(["quadrado",3])", ""},
        // The tag is judged before any other key, whatever its place in the order.
        Caso{R"({"r":"x"})", "missing field `forma`"},
        Caso{R"({"a":"x","forma":"circulo"})", "missing field `r`"},
        Caso{R"({"lado":-1,"forma":"Circulo"})",
             "unknown variant `Circulo`, expected `circulo` or `quadrado`"},
        Caso{R"({"forma":1})", "invalid type: integer `1`, expected variant identifier"},
        Caso{R"({"forma":"quadrado","lado":"x"})", "invalid type: string \"x\", expected u32"},
        Caso{"null", "invalid type: null, expected internally tagged enum Figura"},
        Caso{R"("circulo")",
             "invalid type: string \"circulo\", expected internally tagged enum Figura"},
        Caso{"[]", "missing field `forma`"},
        Caso{R"([null])", "invalid type: null, expected variant identifier"},
        Caso{R"(["circulo"])",
             "invalid length 0, expected struct variant Figura::Circulo with 1 element"},
        // Inside a tagged choice a surplus is worded by the number of fields read.
        Caso{R"(["circulo",1,2])", "invalid length 2, expected 1 element in sequence"},
        Caso{R"(["quadrado",1,null,2])", "invalid length 3, expected 2 elements in sequence"},
        Caso{R"(["quadrado",1,[1,null,"c",4]])",
             "invalid length 4, expected 3 elements in sequence"},
        Caso{R"({"forma":"quadrado","lado":1,"canto":[1]})",
             "invalid length 1, expected struct Ponto with 3 elements"}));

TEST(Leitor, LeOsValoresDeCadaTipo) {
  // One input with every field valid. It has an unknown key inside ponto, which is ignored, and
  // leaves out cor and rotulo so their absence rules apply.
  const auto lido = ler<registos::Tipos>(
      Json::parse(R"({"texto":"olá","ligado":true,"real":-2.5,"u8":255,"u32":4294967295,)"
                  R"("u64":18446744073709551615,"lista":[3,1],"quatro":[1,2.5,-3,4e1],)"
                  R"("ponto":{"x":7,"desconhecida":[1]}})"));
  ASSERT_TRUE(lido) << lido.erro();
  EXPECT_EQ(lido->texto, "olá");
  EXPECT_TRUE(lido->ligado);
  EXPECT_EQ(lido->real, -2.5);
  EXPECT_EQ(lido->u8, 255);
  EXPECT_EQ(lido->u32, 4294967295u);
  EXPECT_EQ(lido->u64, 18446744073709551615u);
  EXPECT_EQ(lido->lista, (std::vector<std::uint32_t>{3, 1}));
  // 4e1 in a double array reads as 40; floating forms are accepted for doubles though not for
  // integer fields.
  EXPECT_EQ(lido->quatro, (std::array<double, 4>{1, 2.5, -3, 40}));
  ASSERT_TRUE(lido->ponto);
  EXPECT_EQ(lido->ponto->x, 7u);
  // rotulo was absent, so it stays empty instead of failing.
  EXPECT_FALSE(lido->ponto->rotulo);
  // cor was absent, so it takes the "azul" given in Registo<Ponto>.
  EXPECT_EQ(lido->ponto->cor, "azul");
}

TEST(Leitor, EscolheAAlternativaDaEtiqueta) {
  // The tag comes after the other key here; it is found by name, not by place.
  const auto objeto = ler<registos::Figura>(Json::parse(R"({"lado":4,"forma":"quadrado"})"));
  ASSERT_TRUE(objeto) << objeto.erro();
  ASSERT_TRUE(std::holds_alternative<registos::Quadrado>(objeto->forma));
  EXPECT_EQ(std::get<registos::Quadrado>(objeto->forma).lado, 4u);

  // Array form: the tag "circulo" first, then 9 as Circulo's only field r.
  const auto lista = ler<registos::Figura>(Json::parse(R"(["circulo",9])"));
  ASSERT_TRUE(lista) << lista.erro();
  EXPECT_EQ(std::get<registos::Circulo>(lista->forma).r, 9u);
}

// A value built in memory may hold non-negative integers as signed numbers.
TEST(Leitor, AceitaInteirosComSinalNaoNegativos) {
  // Built in memory with a signed 64-bit integer instead of being parsed. The reader accepts it
  // because 5 is not negative, and rejects -5 as a value error.
  Json valor = {{"x", std::int64_t{5}}};
  const auto lido = ler<registos::Ponto>(valor);
  ASSERT_TRUE(lido) << lido.erro();
  EXPECT_EQ(lido->x, 5u);
  EXPECT_EQ(ler<registos::Ponto>(Json{{"x", std::int64_t{-5}}}).erro(),
            "invalid value: integer `-5`, expected u32");
}

TEST(Leitor, OsObjetosJaLidosTemChavesPorOrdemDeBytesEAUltimaRepeticao) {
  // Parsed objects list their keys in byte order ('Z' before 'a', and the multi-byte 'é' last). A
  // repeated key keeps only its last value, so "a" is 5.
  const Json valor = Json::parse(R"({"é":1,"z":2,"Z":3,"a":4,"a":5})");
  std::vector<std::string> chaves;
  for (const auto& [chave, _] : valor.items()) chaves.push_back(chave);
  EXPECT_EQ(chaves, (std::vector<std::string>{"Z", "a", "z", "é"}));
  EXPECT_EQ(valor["a"], 5);
}

struct Decimal {
  double valor;
  const char* texto;
};

void PrintTo(const Decimal& caso, std::ostream* saida) {
  teste::escrever_nome_caso(caso.texto, saida);
}

class FormaDecimal : public ::testing::TestWithParam<Decimal> {};

// forma_decimal gives the shortest form that reads back to the same double; the reader's messages
// show floating point numbers this way.
TEST_P(FormaDecimal, EscreveAFormaMaisCurta) {
  EXPECT_EQ(forma_decimal(GetParam().valor), GetParam().texto);
}

// Whole numbers keep ".0". From 1e16 up and below 1e-5 an exponent is used instead, as
// 9999999999999998.0 against 1e16 and 0.00001 against 1e-6 show. The smallest subnormal still
// prints as a single digit.
INSTANTIATE_TEST_SUITE_P(
    Leitor, FormaDecimal,
    ::testing::Values(Decimal{0.0, "0.0"}, Decimal{-0.0, "-0.0"}, Decimal{1.0, "1.0"},
                      Decimal{2.5, "2.5"}, Decimal{-2.5, "-2.5"}, Decimal{0.00001, "0.00001"},
                      Decimal{0.000012, "0.000012"}, Decimal{123456.0, "123456.0"},
                      Decimal{0.1, "0.1"}, Decimal{9999999999999998.0, "9999999999999998.0"},
                      Decimal{1e16, "1e16"}, Decimal{1.5e300, "1.5e300"}, Decimal{1e-6, "1e-6"},
                      Decimal{1.25e-7, "1.25e-7"}, Decimal{-1e16, "-1e16"},
                      Decimal{123.456, "123.456"}, Decimal{5e-324, "5e-324"}));

// texto is the raw input and mostrado the expected quoted form; the quoted form also names the
// case when gtest prints it.
struct Escape {
  const char* texto;
  const char* mostrado;
};

void PrintTo(const Escape& caso, std::ostream* saida) {
  teste::escrever_nome_caso(caso.mostrado, saida);
}

class TextoEntreAspas : public ::testing::TestWithParam<Escape> {};

TEST_P(TextoEntreAspas, EscapaOQueNaoSeImprime) {
  EXPECT_EQ(texto_entre_aspas(GetParam().texto), GetParam().mostrado);
}

INSTANTIATE_TEST_SUITE_P(
    Leitor, TextoEntreAspas,
    ::testing::Values(Escape{"abc", R"("abc")"}, Escape{"a\"b", R"("a\"b")"},
                      Escape{"a\\b", R"("a\\b")"}, Escape{"\t\r\n", R"("\t\r\n")"},
                      Escape{"\x1b", R"("\u{1b}")"}, Escape{"\x7f", R"("\u{7f}")"},
                      Escape{"it's", R"("it's")"}, Escape{"ção €", R"("ção €")"},
                      Escape{"\xC2\xA0", R"("\u{a0}")"}, Escape{"e\xCC\x81", R"("e\u{301}")"},
                      Escape{"\xE2\x80\x8B", R"("\u{200b}")"}, Escape{"😀", R"("😀")"}));

TEST(Leitor, MostraOZeroDoTextoComoEscape) {
  EXPECT_EQ(texto_entre_aspas(std::string_view("a\0b", 3)), R"("a\0b")");
}

TEST(Leitor, NomeiaAsVariantesConhecidas) {
  const std::array<std::string_view, 1> uma{"a"};
  const std::array<std::string_view, 3> tres{"a", "b", "c"};
  // One known name is written alone and three are listed after "one of"; the Figura cases show two
  // joined by "or".
  EXPECT_EQ(variante_desconhecida("x", uma).mensagem, "unknown variant `x`, expected `a`");
  EXPECT_EQ(variante_desconhecida("x", tres).mensagem,
            "unknown variant `x`, expected one of `a`, `b`, `c`");
}

TEST(Argumentos, LeChavesComOsTextosDoCanalDeComandos) {
  const Json argumentos = Json::parse(R"({"caminho":"a.pdf","pedido":-1,"nada":null})");
  // A present string argument reads as its value, with no message added.
  const auto caminho = ler_argumento<std::string>(argumentos, "ler_ficheiro_binario", "caminho");
  ASSERT_TRUE(caminho);
  EXPECT_EQ(*caminho, "a.pdf");
  // A missing key gets its own wording, prefixed with the key and the command name.
  EXPECT_EQ(ler_argumento<std::string>(argumentos, "verificar_existe", "outro").erro(),
            "invalid args `outro` for command `verificar_existe`: command verificar_existe "
            "missing required key outro");
  // Reader errors are wrapped with the same prefix, so -1 for a u64 shows both the argument and
  // the underlying value error.
  EXPECT_EQ(
      ler_argumento<std::uint64_t>(argumentos, "confirmar_rececao_pedido_fecho", "pedido").erro(),
      "invalid args `pedido` for command `confirmar_rececao_pedido_fecho`: invalid value: "
      "integer `-1`, expected u64");
  EXPECT_EQ(texto_comando_desconhecido("voar"), "command voar not found");
}

TEST(Argumentos, OpcionalAusenteOuNuloENenhum) {
  const Json argumentos = Json::parse(R"({"nada":null,"n":3})");
  // An absent key is a success holding an empty optional, not a missing-key error.
  const auto ausente = ler_argumento_opcional<std::string>(argumentos, "c", "versao");
  ASSERT_TRUE(ausente);
  EXPECT_FALSE(*ausente);
  // An explicit null reads the same as an absent key.
  const auto nulo = ler_argumento_opcional<std::string>(argumentos, "c", "nada");
  ASSERT_TRUE(nulo);
  EXPECT_FALSE(*nulo);
  // A present value of the wrong type still fails, with the same prefix as ler_argumento.
  EXPECT_EQ(ler_argumento_opcional<std::string>(argumentos, "c", "n").erro(),
            "invalid args `n` for command `c`: invalid type: integer `3`, expected a string");
}

}  // namespace
}  // namespace zavel::json
