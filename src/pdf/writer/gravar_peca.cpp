#include "pdf/writer/gravar_peca.hpp"

#include <cmath>

#include "comum/caminho_em_texto.hpp"
#include "comum/utf8.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf/base/numero_pdf.hpp"
#include "pdf/base/texto_pdf.hpp"
#include "pdf/writer/folhas_peca.hpp"
#include "pdf/writer/gerar_pdf_peca.hpp"
#include "platform/gravacao_substituicao.hpp"

namespace zavel::pdf {
namespace {

bool positivo_finito(double v) {
  return std::isfinite(v) && v > 0;
}

// Finite millimetres can still leave what a PDF number may hold (a huge position or size, or
// a tiny sheet whose scale overflows).
bool colocacao_representavel(const FolhaPayload& folha) {
  for (const auto& op : operacoes_folha_texto(folha)) {
    if (const auto* f = std::get_if<SelecionarFonte>(&op);
        f && !cabe_em_numero_pdf(f->tamanho_pt)) {
      return false;
    }
    if (const auto* p = std::get_if<PosicionarTexto>(&op);
        p && (!cabe_em_numero_pdf(p->x_pt) || !cabe_em_numero_pdf(p->y_pt))) {
      return false;
    }
  }
  return true;
}

// A PDF string holds at most 32,767 bytes; the title becomes one in the information
// dictionary, an index item's title in its outline item.
constexpr std::size_t kMaximoBytesTexto = 32767;

bool texto_pdf_cabe(std::string_view texto) {
  return bytes_texto_pdf(texto).size() <= kMaximoBytesTexto;
}

Resultado<void> validar_peca(const ExportarPecaPayload& peca) {
  if (em_branco(peca.titulo)) return falha("O título do documento não pode estar vazio");
  if (peca.folhas.empty()) return falha("O documento não contém folhas");
  for (std::size_t k = 1; k <= peca.folhas.size(); ++k) {
    const auto& folha = peca.folhas[k - 1];
    const std::string numero = std::to_string(k);
    if (em_branco(folha.tipoFolha)) {
      return falha("O tipo da folha " + numero + " não pode estar vazio");
    }
    if (!positivo_finito(folha.larguraMm) || !positivo_finito(folha.alturaMm)) {
      return falha("Dimensões inválidas na folha " + numero);
    }
    for (const auto& texto : folha.textos) {
      if (!std::isfinite(texto.xMm) || !std::isfinite(texto.yMm) ||
          !positivo_finito(texto.tamanhoPt)) {
        return falha("Posição ou tamanho de texto inválido na folha " + numero);
      }
    }
    if (!colocacao_representavel(folha)) {
      return falha("Posição ou tamanho de texto inválido na folha " + numero);
    }
  }
  if (!peca.destino) return falha("O destino do PDF não foi indicado");
  if (!texto_pdf_cabe(peca.titulo)) return falha("O título do documento é demasiado longo");
  for (std::size_t k = 1; k <= peca.indice.size(); ++k) {
    if (!texto_pdf_cabe(peca.indice[k - 1].titulo)) {
      return falha("O título do item " + std::to_string(k) + " do índice é demasiado longo");
    }
  }
  return {};
}

std::string erro_gravar(const std::string& destino, const std::string& erro) {
  return "Não foi possível gravar " + caminho_em_texto(destino) + ": " + erro;
}

bool caractere_de_nome(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Folder and name with one "/" between them, unless the folder already ends with one.
std::string juntar_caminho(const std::string& pasta, const std::string& nome) {
  if (!pasta.empty() && pasta.back() == '/') return pasta + nome;
  return pasta + "/" + nome;
}

}  // namespace

Resultado<std::string> gravar_peca_pdf(ExportarPecaPayload peca) {
  if (auto valida = validar_peca(peca); !valida) return valida.erro_como_valor();
  const std::string& destino = *peca.destino;
  // A destination that cannot be written is known before the piece costs anything.
  if (auto valido = platform::destino_substituivel(destino); !valido) {
    return falha(erro_gravar(destino, valido.erro()));
  }
  auto documento = montar_documento_peca(peca);
  if (!documento) return documento.erro_como_valor();
  // Straight into a temporary beside it, never whole in memory; a failed write leaves an
  // existing file as it was. Temporaries that a killed save of this same file left go first.
  platform::remover_temporarios_mortos_ao_lado(destino);
  auto escrito = platform::substituir_com_temporario({
      destino,
      [&destino] { return platform::caminho_temporario_ao_lado(destino); },
      [&](const platform::FicheiroAberto& ficheiro) -> Resultado<void> {
        bool do_ficheiro = false;
        auto r = gravar_pdf_em_ficheiro(*documento->qpdf, ficheiro, VERSAO_PDF_PECA, &do_ficheiro);
        if (r) return r;
        return falha(do_ficheiro ? erro_gravar(destino, r.erro()) : erro_finalizar_pdf(r.erro()));
      },
      {},
      // The writing's failures come worded; every other step's is the system's text.
      [&destino](platform::EtapaSubstituicao etapa, const std::string& erro) {
        return etapa == platform::EtapaSubstituicao::escrever ? erro : erro_gravar(destino, erro);
      },
  });
  if (!escrito) return escrito.erro_como_valor();
  return destino;
}

std::string nome_ficheiro_peca(const std::string& titulo, std::size_t n) {
  std::string nome;
  std::size_t posicao = 0;
  while (posicao < titulo.size()) {
    const auto c = proximo_ponto_codigo(titulo, posicao);
    nome += c && caractere_de_nome(*c) ? static_cast<char>(*c) : '_';
  }
  const auto inicio = nome.find_first_not_of('_');
  nome = inicio == std::string::npos ? std::string()
                                     : nome.substr(inicio, nome.find_last_not_of('_') - inicio + 1);
  if (nome.empty()) nome = "peca_" + std::to_string(n);
  return nome + "_" + std::to_string(n) + ".pdf";
}

Resultado<std::vector<std::string>> gravar_lote_pecas(std::vector<ExportarPecaPayload> pecas,
                                                      const std::string& pasta_destino) {
  if (pecas.empty()) return falha("O lote não contém peças para exportar");
  if (auto criada = platform::criar_pastas(pasta_destino); !criada) return criada.erro_como_valor();
  std::vector<std::string> escritos;
  for (std::size_t n = 1; n <= pecas.size(); ++n) {
    auto& peca = pecas[n - 1];
    peca.destino = juntar_caminho(pasta_destino, nome_ficheiro_peca(peca.titulo, n));
    auto escrito = gravar_peca_pdf(std::move(peca));
    if (!escrito) return escrito.erro_como_valor();
    escritos.push_back(std::move(escrito).valor());
  }
  return escritos;
}

}  // namespace zavel::pdf
