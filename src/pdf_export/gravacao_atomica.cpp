#include "pdf_export/gravacao_atomica.hpp"

#include <unistd.h>

#include "comum/contadores.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf_export/temporarios_exportacao.hpp"
#include "platform/gravacao_substituicao.hpp"

namespace zavel::pdf_export {
namespace {

std::string mensagem(std::string_view prefixo, std::string_view erro) {
  std::string texto(prefixo);
  texto += erro;
  return texto;
}

// The text of each step's failure; the writer's and the cancel's come worded already.
std::string redigir(platform::EtapaSubstituicao etapa, const std::string& erro) {
  using enum platform::EtapaSubstituicao;
  switch (etapa) {
    case criar:
      return mensagem("Não foi possível criar o temporário PDF: ", erro);
    case sincronizar:
      return mensagem("Não foi possível sincronizar o PDF: ", erro);
    case destino:
    case mover:
      return erro_substituir_destino(erro);
    case escrever:
    case antes_de_mover:
      break;
  }
  return erro;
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
  return platform::substituir_com_temporario({
      saida,
      // The name given first; when it is taken, the next one of the same form.
      platform::primeiro_nome_e_seguintes(
          temporario, [&saida] { return caminho_temporario_exportacao(saida); }),
      // The writer streams into the temporary as it goes: never held whole in memory.
      [&](const platform::FicheiroAberto& ficheiro) -> Resultado<void> {
        if (auto escrito = pdf::gravar_pdf_em_ficheiro(documento, ficheiro, pdf::VERSAO_PDF_PDFA);
            !escrito) {
          return falha(mensagem("Não foi possível serializar o PDF: ", escrito.erro()));
        }
        return {};
      },
      // Read once: a cancel that comes after this point no longer stops the move.
      [&]() -> Resultado<void> {
        if (cancelado.load()) return falha(std::string(TEXTO_EXPORTACAO_CANCELADA));
        return {};
      },
      redigir,
  });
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
