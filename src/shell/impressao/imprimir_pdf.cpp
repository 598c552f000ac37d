#include "shell/impressao/imprimir_pdf.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "comum/contadores.hpp"
#include "comum/utf8.hpp"
#include "json/argumentos.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCabecalhoPdf = "%PDF-";

Erro com_causa(std::string_view frase, std::string_view causa) {
  return falha(std::string(frase) + ": " + std::string(causa));
}

Resultado<void> validar_opcoes(const OpcoesImpressao& opcoes) {
  const auto positivo = [](double v) { return std::isfinite(v) && v > 0; };
  if (!positivo(opcoes.larguraMm) || !positivo(opcoes.alturaMm)) {
    return falha("A largura e a altura do PDF têm de ser valores positivos");
  }
  const double m = opcoes.margensMm;
  if (!std::isfinite(m) || m < 0 || 2 * m >= opcoes.larguraMm || 2 * m >= opcoes.alturaMm) {
    return falha("As margens do PDF são inválidas");
  }
  return {};
}

// "." and ".." name a folder, not a file: they count as no file name, so the destination
// is never the folder itself.
bool tem_nome_ficheiro(const fs::path& caminho) {
  const auto nome = caminho.filename();
  return !nome.empty() && nome != "." && nome != "..";
}

// The destination as an absolute path in a folder that exists, with its canonical folder.
Resultado<fs::path> destino_normalizado(std::string texto) {
  // Pages written for the other platform's separator get the same folders here.
  std::replace(texto.begin(), texto.end(), '\\', '/');
  fs::path caminho(texto);
  std::error_code erro;
  if (!caminho.is_absolute()) {
    const auto atual = fs::current_path(erro);
    if (erro) return com_causa("Não foi possível obter a pasta atual", erro.message());
    caminho = atual / caminho;
  }
  if (caminho.has_parent_path()) {
    fs::create_directories(caminho.parent_path(), erro);
    if (erro) return com_causa("Não foi possível criar a pasta de destino", erro.message());
  }
  if (!tem_nome_ficheiro(caminho)) return falha("O caminho do PDF não contém um nome de ficheiro");
  if (!caminho.has_parent_path()) {
    return falha("O caminho do PDF não contém uma pasta de destino");
  }
  const auto pasta = fs::canonical(caminho.parent_path(), erro);
  if (erro) return com_causa("Não foi possível normalizar a pasta de destino", erro.message());
  auto destino = pasta / caminho.filename();
  if (!destino.is_absolute()) return falha("O caminho normalizado do PDF não é absoluto");
  return destino;
}

fs::path caminho_com_sufixo(const fs::path& caminho, std::string_view sufixo) {
  return fs::path(caminho.native() + std::string(sufixo));
}

void remover_sem_resultado(const fs::path& caminho) {
  std::error_code ignorado;
  fs::remove(caminho, ignorado);
}

// The rendered file must start as a PDF and be on disk before it replaces anything.
Resultado<void> confirmar_pdf_temporario(const fs::path& temporario) {
  auto ficheiro = platform::abrir_ficheiro_existente(temporario);
  if (!ficheiro) return com_causa("O WebView não criou o PDF temporário", ficheiro.erro());
  const auto inicio = platform::ler_ate(*ficheiro, kCabecalhoPdf.size());
  if (!inicio) return com_causa("O PDF temporário está incompleto", inicio.erro());
  if (inicio->size() < kCabecalhoPdf.size()) {
    return com_causa("O PDF temporário está incompleto", "o ficheiro acaba antes do cabeçalho");
  }
  if (*inicio != kCabecalhoPdf) return falha("O WebView gerou um ficheiro que não é PDF");
  const auto sincronizado = platform::sincronizar_ficheiro(*ficheiro);
  if (!sincronizado) return com_causa("Não foi possível sincronizar o PDF", sincronizado.erro());
  return {};
}

}  // namespace

Resultado<void> imprimir_para_pdf(std::string_view caminho, const OpcoesImpressao& opcoes,
                                  const IniciarImpressao& iniciar) {
  if (auto valido = validar_opcoes(opcoes); !valido) return valido;
  if (em_branco(caminho)) return falha("O caminho do PDF não pode estar vazio");
  auto destino = destino_normalizado(std::string(caminho));
  if (!destino) return destino.erro_como_valor();

  const auto sufixo = "." + std::to_string(::getpid()) + "." +
                      std::to_string(tomar_valor(CONTADOR_IMPRESSAO)) + ".tmp.pdf";
  const auto temporario = caminho_com_sufixo(*destino, sufixo);
  std::error_code erro;
  if (fs::exists(fs::symlink_status(temporario, erro))) {
    return falha("O caminho temporário da impressão já existe");
  }

  auto [resposta, futuro] = RespostaImpressao::criar();
  auto iniciado =
      iniciar(PedidoImpressao{temporario, opcoes.larguraMm, opcoes.alturaMm, opcoes.margensMm,
                              opcoes.imprimirFundos, std::move(resposta)});
  if (!iniciado) {
    remover_sem_resultado(temporario);
    return com_causa("Não foi possível iniciar a impressão do WebView", iniciado.erro());
  }

  const FimImpressao fim = futuro.get();
  if (!fim) return falha("O WebView terminou antes de concluir a impressão");
  if (!*fim) {
    remover_sem_resultado(temporario);
    return com_causa("Não foi possível imprimir o WebView para PDF", fim->erro());
  }
  if (auto confirmado = confirmar_pdf_temporario(temporario); !confirmado) {
    remover_sem_resultado(temporario);
    return confirmado;
  }
  if (auto movido = platform::substituir_ficheiro(temporario, *destino); !movido) {
    remover_sem_resultado(temporario);
    return com_causa("Não foi possível gravar o PDF no destino", movido.erro());
  }
  return {};
}

Resultado<json::Json> comando_imprimir_para_pdf(const json::Json& argumentos,
                                                const IniciarImpressao& iniciar) {
  auto caminho = json::ler_argumento<std::string>(argumentos, kComandoImprimirParaPdf, "caminho");
  if (!caminho) return caminho.erro_como_valor();
  auto opcoes =
      json::ler_argumento_opcional<OpcoesImpressao>(argumentos, kComandoImprimirParaPdf, "opcoes");
  if (!opcoes) return opcoes.erro_como_valor();
  auto impresso = imprimir_para_pdf(*caminho, opcoes->value_or(OpcoesImpressao{}), iniciar);
  if (!impresso) return impresso.erro_como_valor();
  return json::Json(nullptr);
}

}  // namespace zavel::shell
