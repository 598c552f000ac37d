#include <filesystem>
#include <string>

#include "alvos/alvos.hpp"
#include "alvos/pasta_privada.hpp"
#include "alvos/pecas_fixas.hpp"
#include "json/textos.hpp"
#include "pdf/writer/gravar_peca.hpp"
#include "pdf/writer/leitura_payload_peca.hpp"

namespace zavel::fuzz {
namespace {

namespace fs = std::filesystem;
using namespace zavel::pdf;

// A one-page piece written once per process: the external PDF every sheet that names one
// gets, so that the input's paths never reach the file system.
fs::path externo_fixo(const fs::path& pasta) {
  const fs::path caminho = pasta / "externo.pdf";
  ExportarPecaPayload peca;
  peca.titulo = "Externo";
  peca.destino = caminho.string();
  peca.folhas = {folha_texto("Anexo")};
  if (!gravar_peca_pdf(peca)) falhar("PDF externo fixo");
  return caminho;
}

// Every path of the piece replaced by a fixed one in the private folder: the external PDF by
// the fixed one, font and colour profile by files that do not exist (their read error is
// the path the input can reach), the destination by the output file.
void fixar_caminhos(ExportarPecaPayload& peca, const fs::path& pasta, const fs::path& externo) {
  for (auto& folha : peca.folhas) {
    if (folha.pdfExterno) folha.pdfExterno = externo.string();
  }
  if (peca.fonteTtf) peca.fonteTtf = (pasta / "ausente.ttf").string();
  if (peca.perfilIcc) peca.perfilIcc = (pasta / "ausente.icc").string();
  if (peca.destino) peca.destino = (pasta / "saida.pdf").string();
}

}  // namespace

void alvo_peca_payload(std::string_view dados) {
  // The page's arguments arrive parsed; text that is no JSON never reaches the reader.
  const auto valor = json::Json::parse(dados, nullptr, false);
  if (valor.is_discarded()) return;
  auto peca = ler_exportar_peca_payload(valor);
  if (!peca) return;

  // The piece is validated only on its way to the file, so it is written in full.
  static const fs::path pasta = pasta_privada("peca_payload");
  static const fs::path externo = externo_fixo(pasta);
  const fs::path saida = pasta / "saida.pdf";
  fixar_caminhos(*peca, pasta, externo);
  const auto resultado = gravar_peca_pdf(std::move(peca).valor());

  // A failure writes nothing; a success exactly the destination, a PDF that loads.
  if (resultado && *resultado != saida.string()) falhar("caminho devolvido");
  (void)conferir_pasta(pasta, {externo}, saida, resultado.ok());
}

}  // namespace zavel::fuzz
