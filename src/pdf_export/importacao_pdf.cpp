/*
 * Loads one input PDF from its bytes and prepares it for the export, and merges the
 * optional-content dictionaries of several files into one. importar_ficheiro reads and parses the
 * file, then runs preparar_ficheiro through na_fronteira. preparar_ficheiro refuses encrypted or
 * page-less files, writes inherited attributes onto each page, checks A4 for the base file and
 * keeps a copy of OCProperties. fundir_conteudo_opcional is called once per file with the same
 * accumulators, so the result depends on call order.
 */
#include "pdf_export/importacao_pdf.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "comum/caminho_em_texto.hpp"
#include "comum/fronteira.hpp"
#include "pdf/base/leitura_objetos.hpp"
#include "pdf_export/caixa_visivel.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::pdf_export {
namespace {

using Objeto = QPDFObjectHandle;

// Structural equality: two objects that read the same, references by their ids.
bool iguais(Objeto a, Objeto b) {
  // A reference unparses as its object id, so a reference and the direct object it points to count
  // as different.
  return a.unparse() == b.unparse();
}

// Keeps first-seen order. Each insert scans the whole list, so merging n elements costs n squared
// comparisons.
void acrescentar_sem_repetir(std::vector<Objeto>& lista, Objeto elemento) {
  for (auto& existente : lista) {
    if (iguais(existente, elemento)) return;
  }
  lista.push_back(elemento);
}

// The !(lado > 0) test also rejects NaN. For example, x1 0 and x2 595.28 give 595.28, while equal
// or swapped corners fail rather than being normalised.
Resultado<double> lado_a4(double x1, double x2) {
  const double lado = x2 - x1;
  if (!(lado > 0) || !std::isfinite(lado)) return falha("MediaBox inválida");
  return lado;
}

// The width comes from x2 − x1 and the height from y2 − y1, and the first bad side ends the check
// with that side's message.
Resultado<std::pair<double, double>> medidas_mediabox(Objeto pagina) {
  if (!pagina.hasKey("/MediaBox")) return falha("dictionary has no key /MediaBox");
  auto caixa = ler_caixa(pagina.getKey("/MediaBox"));
  if (!caixa) return caixa.erro_como_valor();
  auto largura = lado_a4(caixa->x1, caixa->x2);
  if (!largura) return largura.erro_como_valor();
  auto altura = lado_a4(caixa->y1, caixa->y2);
  if (!altura) return altura.erro_como_valor();
  return std::pair{*largura, *altura};
}

std::string texto_encriptado(const std::string& caminho) {
  return "O PDF " + caminho +
         " está encriptado e não pode ser importado sem alterar os bytes originais.";
}

Resultado<FicheiroImportado> preparar_ficheiro(FicheiroImportado f, bool eh_base);

}  // namespace

std::string erro_abrir_pdf(const std::string& caminho, const std::string& erro) {
  return "Não foi possível abrir o PDF " + caminho_em_texto(caminho) + ": " + erro;
}

std::string erro_pagina_origem_inexistente(std::uint32_t indice, const std::string& caminho) {
  return "Página de origem " + std::to_string(indice) + " inexistente no ficheiro " +
         caminho_em_texto(caminho);
}

// Example: 595.0 × 842.0 pt is off by 0.28 and 0.11, within 0.5, so it passes. 612 × 792 pt is off
// by 16.7 in width and fails, with its size reported in millimetres to two decimals.
Resultado<void> verificar_a4(Objeto pagina) {
  auto medidas = medidas_mediabox(pagina);
  if (!medidas) return falha("PDF base não está em A4 (MediaBox inválida: " + medidas.erro() + ")");
  const auto [largura, altura] = *medidas;
  if (std::fabs(largura - LARGURA_A4_PT) > TOLERANCIA_A4_PT ||
      std::fabs(altura - ALTURA_A4_PT) > TOLERANCIA_A4_PT) {
    // snprintf never writes past these 96 bytes, so a size with very many digits only cuts the
    // message short.
    char texto[96];
    std::snprintf(texto, sizeof texto, "PDF base não está em A4 (%.2fx%.2f mm)",
                  largura / PT_POR_MM, altura / PT_POR_MM);
    return falha(texto);
  }
  return {};
}

Resultado<FicheiroImportado> importar_ficheiro(const std::string& caminho, bool eh_base) {
  auto bytes = platform::ler_ficheiro_inteiro(caminho);
  if (!bytes) return falha(erro_abrir_pdf(caminho, bytes.erro()));
  // Built before parsing because the loader's password flag is checked right after the load.
  const std::string encriptado = texto_encriptado(caminho);
  FicheiroImportado f;
  f.caminho = caminho;
  bool pede_senha = false;
  auto documento = pdf::carregar_pdf_de_bytes(std::move(bytes).valor(), caminho, &pede_senha);
  // Checked before the load's own result, so a failed load that asked for a password reports
  // encryption rather than the parse error.
  if (pede_senha) return falha(encriptado);
  if (!documento) return falha(erro_abrir_pdf(caminho, documento.erro()));
  f.documento = std::move(documento).valor();
  // qpdf reads lazily: damage it finds while walking the pages is a failure to read the file.
  return na_fronteira(erro_abrir_pdf(caminho, ""),
                      [&] { return preparar_ficheiro(std::move(f), eh_base); });
}

namespace {

Resultado<FicheiroImportado> preparar_ficheiro(FicheiroImportado f, bool eh_base) {
  const std::string& caminho = f.caminho;
  QPDF& q = *f.documento.qpdf;
  // Also refuses a file that opened without asking for a password but still has an /Encrypt entry
  // in its trailer.
  if (q.getTrailer().hasKey("/Encrypt")) return falha(texto_encriptado(caminho));
  auto paginas = pdf::listar_paginas(q);
  if (!paginas) return falha(erro_abrir_pdf(caminho, paginas.erro()));
  f.paginas = std::move(paginas).valor();
  if (f.paginas.empty()) return falha("O PDF " + caminho + " não contém páginas");
  for (auto& pagina : f.paginas) {
    if (!pagina.isDictionary()) return falha(pdf::erro_tipo("dictionary", pagina));
    // Must run before verificar_a4, so that a MediaBox inherited from a Pages node is on the page
    // when its size is read.
    auto herdado = pdf::fixar_atributos_herdados(pagina);
    if (!herdado) return herdado.erro_como_valor();
    if (eh_base) {
      auto a4 = verificar_a4(pagina);
      if (!a4) return a4.erro_como_valor();
    }
  }
  auto catalogo = q.getRoot();
  if (catalogo.hasKey("/OCProperties")) {
    // Stored for a later fundir_conteudo_opcional call; a file without OCProperties leaves
    // conteudo_opcional empty.
    auto copia = resolver_dicionario(q, catalogo.getKey("/OCProperties"));
    if (!copia) return copia.erro_como_valor();
    f.conteudo_opcional = *copia;
  }
  return f;
}

}  // namespace

Resultado<void> fundir_conteudo_opcional(QPDF& documento, Objeto propriedades,
                                         std::vector<Objeto>& ocgs,
                                         std::optional<Objeto>& configuracao) {
  if (propriedades.hasKey("/OCGs")) {
    auto grupos = propriedades.getKey("/OCGs");
    // An indirect OCGs that resolves to something other than an array is reported with its type. A
    // direct non-array gets the generic message.
    if (grupos.isIndirect() && !grupos.isArray()) {
      return falha(pdf::erro_tipo("array", grupos));
    }
    if (!grupos.isArray()) return falha("OCGs inválido no PDF externo");
    for (auto& grupo : grupos.getArrayAsVector()) acrescentar_sem_repetir(ocgs, grupo);
  }
  if (!propriedades.hasKey("/D")) return {};
  auto d = resolver_dicionario(documento, propriedades.getKey("/D"));
  if (!d) return d.erro_como_valor();
  // The first file's /D becomes the configuration whole, including keys that later files never
  // contribute.
  if (!configuracao) {
    configuracao = *d;
    return {};
  }
  // For later files, only these four keys are merged, and any other key of their /D is dropped.
  // Example: accumulated /ON [1 0 R 2 0 R] plus new [2 0 R 3 0 R] becomes [1 0 R 2 0 R 3 0 R].
  for (const char* chave : {"/ON", "/OFF", "/Order", "/Locked"}) {
    auto novo = d->getKey(chave);
    if (!novo.isArray()) continue;
    if (!configuracao->hasKey(chave)) {
      // A fresh array holding the new file's elements is stored under the key.
      configuracao->replaceKey(chave, Objeto::newArray(novo.getArrayAsVector()));
      continue;
    }
    auto acumulado = configuracao->getKey(chave);
    if (!acumulado.isArray()) return falha("Configuração OCG inválida");
    auto elementos = acumulado.getArrayAsVector();
    for (auto& e : novo.getArrayAsVector()) acrescentar_sem_repetir(elementos, e);
    configuracao->replaceKey(chave, Objeto::newArray(elementos));
  }
  return {};
}

}  // namespace zavel::pdf_export
