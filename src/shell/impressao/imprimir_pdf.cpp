#include "shell/impressao/imprimir_pdf.hpp"

#include <sys/stat.h>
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
#include "platform/gravacao_substituicao.hpp"
#include "platform/temporarios_vivos.hpp"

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

// The temporary is removed only while its name still leads to the file this print created:
// what another process put there is not ours to remove.
void remover_se_nosso(const fs::path& temporario, const platform::TemporarioVivo& reservado) {
  const auto nosso = platform::nome_leva_ao_ficheiro(temporario, reservado.trinco);
  if (nosso && *nosso) (void)platform::remover_ficheiro(temporario);
}

// The rendered file must be the one this print created, start as a PDF, and be on disk before
// it replaces anything. It is read through the descriptor held since its creation, never by
// its name.
Resultado<void> confirmar_pdf_temporario(const fs::path& temporario,
                                         platform::TemporarioVivo& reservado,
                                         const fs::path& destino) {
  const auto nosso = platform::nome_leva_ao_ficheiro(temporario, reservado.ficheiro);
  if (!nosso) return com_causa("O WebView não criou o PDF temporário", nosso.erro());
  if (!*nosso) {
    return com_causa("O WebView não criou o PDF temporário",
                     "o caminho temporário já não leva ao ficheiro criado para a impressão");
  }
  const auto inicio = platform::ler_ate(reservado.ficheiro, kCabecalhoPdf.size());
  if (!inicio) return com_causa("O PDF temporário está incompleto", inicio.erro());
  if (inicio->size() < kCabecalhoPdf.size()) {
    return com_causa("O PDF temporário está incompleto", "o ficheiro acaba antes do cabeçalho");
  }
  if (*inicio != kCabecalhoPdf) return falha("O WebView gerou um ficheiro que não é PDF");
  // Created private while the page was rendered into it; the PDF takes the permissions a
  // replaced file keeps.
  if (auto modo = platform::permissoes_para_substituir(destino)) {
    (void)::fchmod(reservado.ficheiro.descritor(), *modo);
  }
  const auto sincronizado = platform::sincronizar_ficheiro(reservado.ficheiro);
  if (!sincronizado) return com_causa("Não foi possível sincronizar o PDF", sincronizado.erro());
  const auto fechado = platform::fechar_ficheiro(std::move(reservado.ficheiro));
  if (!fechado) return com_causa("Não foi possível sincronizar o PDF", fechado.erro());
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
  // A new file of this print's own, private while it is written, and alive (locked) until it
  // is moved or removed: a name already taken, by a file or a link, is never written through.
  auto reservado = platform::criar_temporario_vivo(temporario, 0600);
  if (!reservado)
    return com_causa("Não foi possível imprimir o WebView para PDF", reservado.erro());
  if (!*reservado) return falha("O caminho temporário da impressão já existe");
  platform::TemporarioVivo& vivo = **reservado;
  // Those that earlier prints or saves of this destination left when they were killed.
  platform::remover_temporarios_mortos_ao_lado(*destino);

  auto [resposta, futuro] = RespostaImpressao::criar();
  auto iniciado = iniciar(PedidoImpressao{temporario, platform::caminho_do_descritor(vivo.ficheiro),
                                          opcoes.larguraMm, opcoes.alturaMm, opcoes.margensMm,
                                          opcoes.imprimirFundos, std::move(resposta)});
  if (!iniciado) {
    remover_se_nosso(temporario, vivo);
    return com_causa("Não foi possível iniciar a impressão do WebView", iniciado.erro());
  }

  const FimImpressao fim = futuro.get();
  if (!fim) return falha("O WebView terminou antes de concluir a impressão");
  if (!*fim) {
    remover_se_nosso(temporario, vivo);
    return com_causa("Não foi possível imprimir o WebView para PDF", fim->erro());
  }
  if (auto confirmado = confirmar_pdf_temporario(temporario, vivo, *destino); !confirmado) {
    remover_se_nosso(temporario, vivo);
    return confirmado;
  }
  if (auto movido = platform::substituir_ficheiro(temporario, *destino); !movido) {
    remover_se_nosso(temporario, vivo);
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
