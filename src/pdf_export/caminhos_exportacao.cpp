#include "pdf_export/caminhos_exportacao.hpp"

namespace zavel::pdf_export {
namespace {

// Without the separators at its end; a path made only of separators keeps its first one.
std::string_view sem_separadores_finais(std::string_view caminho) {
  std::size_t fim = caminho.size();
  while (fim > 1 && separador_caminho(caminho[fim - 1])) --fim;
  return caminho.substr(0, fim);
}

std::size_t ultimo_separador(std::string_view caminho) {
  return caminho.find_last_of("/\\");
}

}  // namespace

bool separador_caminho(char c) {
  return c == '/' || c == '\\';
}

std::vector<std::string> componentes_caminho(std::string_view caminho) {
  std::vector<std::string> componentes;
  if (!caminho.empty() && separador_caminho(caminho.front())) componentes.emplace_back("/");
  std::size_t i = 0;
  while (i < caminho.size()) {
    while (i < caminho.size() && separador_caminho(caminho[i])) ++i;
    std::size_t fim = i;
    while (fim < caminho.size() && !separador_caminho(caminho[fim])) ++fim;
    if (fim > i) {
      std::string_view parte = caminho.substr(i, fim - i);
      // "." names the folder it stands in; only a leading one says "relative to here".
      if (parte != "." || componentes.empty()) componentes.emplace_back(parte);
    }
    i = fim;
  }
  return componentes;
}

bool mesmo_caminho(std::string_view a, std::string_view b) {
  return componentes_caminho(a) == componentes_caminho(b);
}

std::optional<std::string> pasta_do_caminho(std::string_view caminho) {
  std::string_view limpo = sem_separadores_finais(caminho);
  const std::size_t pos = ultimo_separador(limpo);
  if (pos == std::string_view::npos || limpo.size() == 1) return std::nullopt;
  std::string_view pasta = limpo.substr(0, pos);
  while (!pasta.empty() && separador_caminho(pasta.back())) pasta.remove_suffix(1);
  // Only separators before the name: the folder is the root.
  if (pasta.empty()) return std::string(limpo.substr(0, 1));
  return std::string(pasta);
}

std::string nome_do_caminho(std::string_view caminho) {
  std::string_view limpo = sem_separadores_finais(caminho);
  if (limpo.size() == 1 && separador_caminho(limpo[0])) return {};
  const std::size_t pos = ultimo_separador(limpo);
  return std::string(pos == std::string_view::npos ? limpo : limpo.substr(pos + 1));
}

bool caminho_com_nul(std::string_view caminho) {
  return caminho.find('\0') != std::string_view::npos;
}

}  // namespace zavel::pdf_export
