#include <filesystem>
#include <string>

#include "alvos/alvos.hpp"
#include "alvos/pasta_privada.hpp"
#include "alvos/pecas_fixas.hpp"
#include "pdf/base/descritor_fonte.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/ficheiro_fonte.hpp"
#include "pdf/writer/gerar_pdf_peca.hpp"
#include "pdf_export/carimbos.hpp"

namespace zavel::fuzz {
namespace {

namespace fs = std::filesystem;
using namespace zavel::pdf;

constexpr char kErroFonte[] = "A fonte indicada não é um ficheiro TrueType/OpenType válido";

// Every figure the font code reads from the tables, as the conversion, the stamps and the
// font descriptor ask.
void ler_figuras(const FicheiroFonte& fonte) {
  (void)fonte.ascendente();
  (void)fonte.descendente();
  (void)fonte.incorporacao_permitida();
  (void)fonte.angulo_italico();
  (void)fonte.nome(6);
  (void)fonte.tem_cmap(3, 1);
  (void)descritor_fonte(fonte, "/Fonte", CodigosFonte::latinos);
  for (char32_t c : U"Aá€\U0001F600") {
    if (const auto g = fonte.glifo(c)) (void)fonte.avanco(*g);
  }
}

}  // namespace

void alvo_fonte(std::string_view dados) {
  static const fs::path pasta = pasta_privada("fonte");
  const fs::path ficheiro = pasta / "fonte.ttf";
  escrever_ficheiro(ficheiro, dados);

  if (auto fonte = FicheiroFonte::de_bytes(std::string(dados))) ler_figuras(*fonte);
  (void)pdf_export::carregar_fonte_carimbo(std::string(dados));

  // A text sheet in that font: a PDF that loads, or the font error and nothing else.
  ExportarPecaPayload peca;
  peca.titulo = "Fonte";
  peca.folhas = {folha_texto("Olá, ação — 1 € 😀")};
  peca.fonteTtf = ficheiro.string();
  auto bytes = gerar_pdf_peca(peca);
  if (!bytes) {
    if (bytes.erro() != kErroFonte) falhar(("erro que não é o da fonte: " + bytes.erro()).c_str());
    return;
  }
  auto lido = carregar_pdf_de_bytes(std::move(bytes).valor(), "peca");
  if (!lido) falhar(("a peça não se relê: " + lido.erro()).c_str());
  if (lido->qpdf->getAllPages().size() != 1) falhar("a peça não tem a sua página");
}

}  // namespace zavel::fuzz
