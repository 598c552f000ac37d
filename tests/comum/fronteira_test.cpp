#include "comum/fronteira.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "comum/tarefa_bloqueante.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel {
namespace {

struct NaoPadrao {};

// qpdf's own throw: the text names the file it was reading.
void lancar_qpdf() {
  QPDF documento;
  documento.setSuppressWarnings(true);
  const std::string bytes = "nada disto é PDF";
  documento.processMemoryFile("lixo.pdf", bytes.data(), bytes.size());
}

// What each kind of throw becomes, with and without the entry point's prefix.
TEST(Fronteira, CadaExcecaoDaOTextoDoPontoDeEntrada) {
  const struct {
    const char* caso;
    std::function<void()> lancar;
    std::string_view prefixo;
    std::string texto;
  } casos[] = {
      {"memória esgotada", [] { throw std::bad_alloc(); },
       "A análise do PDF falhou: ", "A análise do PDF falhou: std::bad_alloc"},
      {"fora do intervalo", [] { throw std::out_of_range("basic_string_view::substr"); }, "",
       "basic_string_view::substr"},
      {"tipo desconhecido com prefixo", [] { throw NaoPadrao{}; },
       "Falha inesperada na exportação: ", "Falha inesperada na exportação"},
      {"tipo desconhecido sem prefixo", [] { throw 7; }, "", "Falha inesperada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    auto r = na_fronteira(c.prefixo, [&]() -> Resultado<int> {
      c.lancar();
      return 1;
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.erro(), c.texto);
  }
}

TEST(Fronteira, ExcecaoDoQpdfLevaOSeuTextoDepoisDoPrefixo) {
  auto r = na_fronteira("Não foi possível abrir o PDF: ", []() -> Resultado<void> {
    lancar_qpdf();
    return {};
  });
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.erro().starts_with("Não foi possível abrir o PDF: lixo.pdf")) << r.erro();
}

// Work run on the blocking pool throws on that pool's thread; the waiting command body still
// answers with its prefix, whatever was thrown.
TEST(Fronteira, TrabalhoBloqueanteQueLancaDaOTextoDoComando) {
  const auto fora =
      executar_bloqueante<int>([]() -> Resultado<int> { throw std::out_of_range("vector::at"); },
                               "A análise do PDF falhou: ");
  ASSERT_FALSE(fora);
  EXPECT_EQ(fora.erro(), "A análise do PDF falhou: vector::at");
  const auto outro = executar_bloqueante<int>([]() -> Resultado<int> { throw NaoPadrao{}; },
                                              "A conversão PDF/A falhou: ");
  ASSERT_FALSE(outro);
  EXPECT_EQ(outro.erro(), "A conversão PDF/A falhou");
}

TEST(Fronteira, SemExcecaoDevolveOQueOCorpoDevolve) {
  auto valor = na_fronteira([]() -> Resultado<std::string> { return std::string("feito"); });
  ASSERT_TRUE(valor);
  EXPECT_EQ(*valor, "feito");
  auto recusado = na_fronteira("P: ", []() -> Resultado<void> { return falha("recusado"); });
  ASSERT_FALSE(recusado);
  EXPECT_EQ(recusado.erro(), "recusado");  // a returned failure keeps its text, unprefixed
}

}  // namespace
}  // namespace zavel
