#include <filesystem>
#include <string>

#include "alvos/alvos.hpp"
#include "alvos/pasta_privada.hpp"
#include "alvos/pecas_fixas.hpp"
#include "pdf/writer/gravar_peca.hpp"

namespace zavel::fuzz {
namespace {

namespace fs = std::filesystem;
using namespace zavel::pdf;

// A text sheet, then every page of the external file with page numbers stamped, and an index
// pointing at both.
ExportarPecaPayload peca_fixa(const fs::path& externo, const fs::path& saida) {
  ExportarPecaPayload peca;
  peca.titulo = "Peça com anexo";
  peca.destino = saida.string();
  FolhaPayload texto = folha_texto("Requerimento");
  texto.referencias = {"Doc. 1"};
  FolhaPayload anexo;
  anexo.tipoFolha = "externo";
  anexo.larguraMm = 210;
  anexo.alturaMm = 297;
  anexo.pdfExterno = externo.string();
  anexo.carimboAtivo = true;
  peca.folhas = {texto, anexo};
  peca.indice = {ItemIndicePayload{"Requerimento", 1, 0}, ItemIndicePayload{"Doc. 1", 2, 1}};
  return peca;
}

}  // namespace

void alvo_peca_externa(std::string_view dados) {
  static const fs::path pasta = pasta_privada("peca_externa");
  const fs::path externo = pasta / "externo.pdf";
  const fs::path saida = pasta / "saida.pdf";
  static const ExportarPecaPayload peca = peca_fixa(externo, saida);
  escrever_ficheiro(externo, dados);

  const auto resultado = gravar_peca_pdf(peca);

  // A failure writes nothing; a success a PDF that loads with the text page and at least one
  // external page.
  const auto lido = conferir_pasta(pasta, {externo}, saida, resultado.ok());
  if (lido && lido->qpdf->getAllPages().size() < 2) falhar("a saída perdeu páginas");
}

}  // namespace zavel::fuzz
