#include "pdf_export/validacao_manifesto.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "comum/utf8.hpp"
#include "pdf/base/numero_pdf.hpp"
#include "pdf_export/caixa_visivel.hpp"
#include "pdf_export/caminhos_exportacao.hpp"
#include "pdf_export/colocacao_carimbo.hpp"
#include "platform/caminhos.hpp"

namespace zavel::pdf_export {
namespace {

bool letra_ascii(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The part of a path that names a drive or a network share ("C:", "\\servidor\partilha"),
// which is never a file name.
std::size_t comprimento_prefixo(std::string_view caminho) {
  if (caminho.size() >= 2 && letra_ascii(caminho[0]) && caminho[1] == ':') return 2;
  if (caminho.size() >= 2 && separador_caminho(caminho[0]) && separador_caminho(caminho[1])) {
    std::size_t posicao = 2;
    for (int partes = 0; partes < 2 && posicao < caminho.size(); ++partes) {
      while (posicao < caminho.size() && !separador_caminho(caminho[posicao])) ++posicao;
      if (partes == 0 && posicao < caminho.size()) ++posicao;
    }
    return posicao;
  }
  return 0;
}

// The last component of the path; none when it is ".." or the path names only a drive or a
// root. "." components are skipped, as the platform's path rules drop them.
std::optional<std::string> nome_ficheiro(std::string_view caminho) {
  caminho.remove_prefix(comprimento_prefixo(caminho));
  auto componentes = componentes_caminho(caminho);
  if (componentes.empty()) return std::nullopt;
  const std::string& ultimo = componentes.back();
  // A lone "." left is the current folder; "/" is the root.
  if (ultimo == ".." || ultimo == "." || ultimo == "/") return std::nullopt;
  return ultimo;
}

bool finito_positivo(double valor) {
  return std::isfinite(valor) && valor > 0;
}

std::string com_numero(std::string texto, std::uint64_t numero) {
  return texto + std::to_string(numero);
}

Resultado<void> validar_pagina(const Pagina& pagina, std::uint64_t esperado) {
  const std::uint64_t n = numero_pagina(pagina);
  if (n != esperado) {
    return falha("Número de página inválido: esperado " + std::to_string(esperado) + ", recebido " +
                 std::to_string(n));
  }
  const auto* externo = std::get_if<Pagina::Externo>(&pagina.conteudo);
  if (externo == nullptr) return {};
  if (!finito_positivo(externo->larguraMm) || !finito_positivo(externo->alturaMm)) {
    return falha(com_numero("Dimensões inválidas na página ", n));
  }
  if (!externo->carimbo) return {};
  const Carimbo& carimbo = *externo->carimbo;
  // A finite position of any size is drawn inside the page's box; the size is written as
  // given, so it must fit a PDF number.
  if (!std::isfinite(carimbo.xMm) || !std::isfinite(carimbo.yMm) ||
      !finito_positivo(carimbo.tamanhoPt) || !tamanho_carimbo_cabe_num_pdf(carimbo.tamanhoPt)) {
    return falha(com_numero("Posição ou tamanho de carimbo inválido na página ", n));
  }
  if (em_branco(carimbo.fonte))
    return falha(com_numero("Nome de fonte vazio no carimbo da página ", n));
  if (carimbo.ancora && *carimbo.ancora != "rodape" && *carimbo.ancora != "margem") {
    return falha(com_numero("Âncora inválida no carimbo da página ", n));
  }
  return {};
}

// Millimetres whose value in points a PDF number can hold (the bound of the written pieces).
bool em_pontos_cabe_num_pdf(double mm) {
  return pdf::cabe_em_numero_pdf(mm * PT_POR_MM);
}

bool pagina_existente(std::uint32_t pagina, std::size_t total) {
  return pagina >= 1 && pagina <= total;
}

}  // namespace

bool tem_extensao_pdf(std::string_view caminho) {
  const auto nome = nome_ficheiro(caminho);
  if (!nome) return false;
  return platform::tem_extensao(*nome, "pdf");
}

bool retangulo_ligacao_invalido(const RetanguloMm& retangulo) {
  const auto [x, y, largura, altura] = retangulo;
  if (!std::isfinite(x) || !std::isfinite(y) || !finito_positivo(largura) ||
      !finito_positivo(altura)) {
    return true;
  }
  // The edges and sides as the link's Rect holds them.
  for (double mm : {x, y, largura, altura, x + largura, y + altura}) {
    if (!em_pontos_cabe_num_pdf(mm)) return true;
  }
  return false;
}

Resultado<void> validar_manifesto(const Manifesto& manifesto) {
  if (manifesto.versao != VERSAO_MANIFESTO) {
    return falha(com_numero("Versão de manifesto não suportada: ", manifesto.versao));
  }
  if (em_branco(manifesto.saida) || em_branco(manifesto.metadados.titulo)) {
    return falha("O caminho de saída e o título são obrigatórios");
  }
  const std::size_t total = manifesto.paginas.size();
  if (total == 0) return falha("O manifesto não contém páginas");
  if (!tem_extensao_pdf(manifesto.saida)) {
    return falha("O ficheiro de saída tem de ter extensão .pdf");
  }
  for (std::size_t k = 0; k < total; ++k) {
    auto resultado = validar_pagina(manifesto.paginas[k], k + 1);
    if (!resultado) return resultado;
  }
  for (const Marcador& marcador : manifesto.marcadores) {
    if (marcador.nivel < 1 || marcador.nivel > 3 || !pagina_existente(marcador.pagina, total) ||
        !std::isfinite(marcador.yMm)) {
      return falha("Marcador inválido: " + marcador.titulo);
    }
    if (!em_pontos_cabe_num_pdf(marcador.yMm)) {
      return falha("Posição inválida no marcador " + marcador.titulo);
    }
  }
  for (const LigacaoIndice& ligacao : manifesto.ligacoesIndice) {
    if (!pagina_existente(ligacao.paginaOrigem, total) ||
        !pagina_existente(ligacao.paginaDestino, total) ||
        retangulo_ligacao_invalido(ligacao.retanguloMm)) {
      return falha("Ligação do índice inválida");
    }
  }
  return {};
}

}  // namespace zavel::pdf_export
