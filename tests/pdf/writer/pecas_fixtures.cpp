/*
 * Builds the sheets, pieces and small external PDFs that the written-piece tests start from,
 * writing every file through gravar_temporario and returning its path.
 */
#include "pecas_fixtures.hpp"

#include "apoio/pdf_fixtures.hpp"
#include "pdf/base/intencao_saida.hpp"

namespace zavel::teste {

std::string caminho_perfil_srgb() {
  // A function-local static, so the profile is written on the first call only and every later call
  // returns the same path.
  static const std::string caminho =
      gravar_temporario(std::string(reinterpret_cast<const char*>(pdf::PERFIL_SRGB_EMBUTIDO.data()),
                                    pdf::PERFIL_SRGB_EMBUTIDO.size()),
                        "srgb.icc");
  return caminho;
}

// Object 1 is the catalog and object 2 is held empty until the loop has collected every page
// reference for the page tree's Kids.
std::string pdf_externo(const std::string& nome, int paginas) {
  std::vector<std::string> objetos = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int i = 0; i < paginas; ++i) {
    // Objects are numbered by position plus one, so n is the number of the page about to be added
    // and n + 1 its content stream; the first page gets 3 and its contents 4.
    const auto n = objetos.size() + 1;
    objetos.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                      std::to_string(n + 1) + " 0 R >>");
    // The Length of 8 is the byte count of "0 0 m S" plus its newline.
    objetos.push_back("<< /Length 8 >>\nstream\n0 0 m S\n\nendstream");
    kids += std::to_string(n) + " 0 R ";
  }
  objetos[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(paginas) + " >>";
  return gravar_temporario(pdf_de_objetos(objetos, "/Root 1 0 R"), nome);
}

pdf::FolhaPayload folha_texto(std::vector<pdf::TextoPayload> textos, double largura,
                              double altura) {
  pdf::FolhaPayload f;
  f.tipoFolha = "texto";
  f.larguraMm = largura;
  f.alturaMm = altura;
  f.textos = std::move(textos);
  return f;
}

pdf::FolhaPayload folha_externa(const std::string& caminho, bool carimbo) {
  pdf::FolhaPayload f;
  f.tipoFolha = "anexo";
  f.larguraMm = 210;
  f.alturaMm = 297;
  f.pdfExterno = caminho;
  f.carimboAtivo = carimbo;
  return f;
}

pdf::ExportarPecaPayload peca_com(std::vector<pdf::FolhaPayload> folhas) {
  pdf::ExportarPecaPayload p;
  p.titulo = "Peça de teste";
  p.folhas = std::move(folhas);
  p.fonteTtf = kDejaVu;
  p.perfilIcc = caminho_perfil_srgb();
  return p;
}

std::string dados_stream(QPDFObjectHandle stream) {
  // Generalized decoding removes the common filters, so the result is the stream's content rather
  // than its stored bytes.
  auto dados = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(dados->getBuffer()), dados->getSize());
}

QPDFObjectHandle pagina_de(QPDF& q, std::size_t indice) {
  // The index counts from zero; at() throws when it is past the last page.
  QPDFObjectHandle p = q.getAllPages().at(indice);
  return p;
}

}  // namespace zavel::teste
