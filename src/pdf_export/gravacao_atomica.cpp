#include "pdf_export/gravacao_atomica.hpp"

#include <unistd.h>

#include "comum/contadores.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::pdf_export {
namespace {

std::string mensagem(std::string_view prefixo, std::string_view erro) {
  std::string texto(prefixo);
  texto += erro;
  return texto;
}

// The writer streams into the temporary as it goes: the file is never held whole in memory.
Resultado<void> serializar_para(const platform::FicheiroAberto& ficheiro, QPDF& documento) {
  if (auto escrito = pdf::gravar_pdf_em_ficheiro(documento, ficheiro, pdf::VERSAO_PDF_PDFA);
      !escrito) {
    return falha(mensagem("Não foi possível serializar o PDF: ", escrito.erro()));
  }
  return {};
}

// Everything after the temporary exists; the caller removes it when this fails.
Resultado<void> escrever_e_substituir(platform::FicheiroAberto ficheiro, QPDF& documento,
                                      const std::atomic<bool>& cancelado,
                                      const std::filesystem::path& temporario,
                                      const std::filesystem::path& saida) {
  if (auto serializado = serializar_para(ficheiro, documento); !serializado) return serializado;
  if (auto sincronizado = platform::sincronizar_ficheiro(ficheiro); !sincronizado) {
    return falha(mensagem("Não foi possível sincronizar o PDF: ", sincronizado.erro()));
  }
  // close can report a write-back failure that fsync did not: the file is then not sound.
  if (auto fechado = platform::fechar_ficheiro(std::move(ficheiro)); !fechado) {
    return falha(mensagem("Não foi possível sincronizar o PDF: ", fechado.erro()));
  }
  // Read once: a cancel that comes after this point no longer stops the move.
  if (cancelado.load()) return falha(std::string(TEXTO_EXPORTACAO_CANCELADA));
  if (auto movido = platform::substituir_ficheiro(temporario, saida); !movido) {
    return falha(erro_substituir_destino(movido.erro()));
  }
  return {};
}

}  // namespace

std::filesystem::path caminho_temporario_exportacao(const std::filesystem::path& saida) {
  std::string nome(PREFIXO_TEMPORARIO_EXPORTACAO);
  nome += std::to_string(::getpid());
  nome += '-';
  nome += std::to_string(tomar_valor(CONTADOR_EXPORTACOES));
  nome += ".pdf";
  // An empty path or a bare root has no parent folder to put the temporary in.
  if (saida.empty() || saida == saida.root_path()) return std::filesystem::path(".") / nome;
  return saida.parent_path() / nome;
}

Resultado<void> gravar_pdf_atomico(const std::filesystem::path& temporario, QPDF& documento,
                                   const std::atomic<bool>& cancelado,
                                   const std::filesystem::path& saida) {
  // Other jobs' clean-up leaves this name alone until it is moved or removed.
  TemporarioEmUso em_uso(temporario.string());
  auto ficheiro = platform::criar_ficheiro_exclusivo(temporario);
  if (!ficheiro) {
    return falha(mensagem("Não foi possível criar o temporário PDF: ", ficheiro.erro()));
  }
  auto gravado =
      escrever_e_substituir(std::move(*ficheiro), documento, cancelado, temporario, saida);
  if (!gravado) {
    // The file is closed by now. A temporary that was already moved has no name left to
    // remove, which is fine: this outcome is ignored.
    (void)platform::remover_ficheiro(temporario);
  }
  return gravado;
}

std::string erro_criar_pasta_destino(const std::error_code& erro) {
  return mensagem("Não foi possível criar a pasta de destino: ", erro.message());
}

std::string erro_consultar_pdf_final(const std::error_code& erro) {
  return mensagem("Não foi possível consultar o PDF final: ", erro.message());
}

std::string erro_substituir_destino(std::string_view erro) {
  return mensagem("Não foi possível substituir o destino: ", erro);
}

}  // namespace zavel::pdf_export
