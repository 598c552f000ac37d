#include "apoio/pdf_fixtures.hpp"

#include <filesystem>
#include <fstream>

namespace zavel::teste {

std::string pdf_simples(int paginas) {
  std::vector<std::string> objetos = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int i = 0; i < paginas; ++i) {
    const int numero = static_cast<int>(objetos.size()) + 1;
    objetos.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] >>");
    kids += std::to_string(numero) + " 0 R ";
  }
  objetos[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(paginas) + " >>";
  return pdf_de_objetos(objetos, "/Root 1 0 R");
}

namespace {

// One folder per test process, removed when the process ends.
const std::filesystem::path& pasta_temporaria() {
  static const PastaTemporaria pasta;
  return pasta.caminho();
}

}  // namespace

std::string gravar_temporario(const std::string& bytes, const std::string& nome) {
  const auto& pasta = pasta_temporaria();
  const auto caminho = (pasta / nome).string();
  std::ofstream(caminho, std::ios::binary) << bytes;
  return caminho;
}

std::string campo_pdfinfo(const std::string& saida, const std::string& campo) {
  const std::string chave = campo + ":";
  std::size_t p = 0;
  while (p < saida.size()) {
    const auto fim = std::min(saida.find('\n', p), saida.size());
    if (saida.compare(p, chave.size(), chave) == 0) {
      auto valor = saida.substr(p + chave.size(), fim - p - chave.size());
      valor.erase(0, valor.find_first_not_of(' '));
      return valor;
    }
    p = fim + 1;
  }
  return "";
}

}  // namespace zavel::teste
