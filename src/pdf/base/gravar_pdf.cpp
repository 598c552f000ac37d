#include "pdf/base/gravar_pdf.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <qpdf/Pipeline.hh>
#include <stdexcept>

#include "comum/fronteira.hpp"
#include "comum/hex.hpp"
#include "pdf/base/fim_streams.hpp"
#include "platform/ficheiro_posicionado.hpp"

namespace zavel::pdf {
namespace {

// The second identifier the document holds, when its `ID` is a pair of strings.
std::optional<std::string> segundo_identificador(QPDF& qpdf) {
  auto id = qpdf.getTrailer().getKey("/ID");
  if (!id.isArray() || id.getArrayNItems() != 2) return std::nullopt;
  auto segundo = id.getArrayItem(1);
  if (!segundo.isString()) return std::nullopt;
  return segundo.getStringValue();
}

// The offset that the file's last `startxref` gives, when it lies before that keyword.
// `final_` is the end of the file, `inicio_final` its offset.
std::optional<std::size_t> inicio_xref(std::string_view final_, std::size_t inicio_final) {
  const auto startxref = final_.rfind("startxref");
  if (startxref == std::string_view::npos) return std::nullopt;
  const std::string numero(final_.substr(startxref + 9, 24));
  const auto inicio = std::strtoull(numero.c_str(), nullptr, 10);
  if (inicio >= inicio_final + startxref) return std::nullopt;
  return static_cast<std::size_t>(inicio);
}

// QPDFWriter keeps the first identifier but always generates the second. Put the
// document's own back into the trailer the file ends with: the dictionary of the last
// cross-reference stream, which `trecho` holds from its start to the end of the file. Only
// its own object starts before the ID, and nothing points past that start (startxref points
// at it, its /Length counts only its data), so the identifier may change length without
// moving any offset a reader uses.
bool repor_segundo_identificador(std::string& trecho, const std::string& segundo) {
  const auto startxref = trecho.rfind("startxref");
  const auto id = trecho.find("/ID [<");
  if (id == std::string::npos || startxref == std::string::npos || id >= startxref) return false;
  const auto fim_primeiro = trecho.find('>', id);
  if (fim_primeiro == std::string::npos || trecho.compare(fim_primeiro + 1, 1, "<") != 0) {
    return false;
  }
  const auto inicio = fim_primeiro + 2;
  const auto fim = trecho.find('>', inicio);
  if (fim == std::string::npos || fim > startxref) return false;
  trecho.replace(inicio, fim - inicio, codificar_hex(segundo));
  return true;
}

// "1.7" as (1, 7); nothing for a text of another form.
std::optional<std::pair<unsigned, unsigned>> numero_versao(const std::string& texto) {
  unsigned maior = 0;
  unsigned menor = 0;
  int lidos = 0;
  if (std::sscanf(texto.c_str(), "%3u.%3u%n", &maior, &menor, &lidos) != 2 ||
      static_cast<std::size_t>(lidos) != texto.size()) {
    return std::nullopt;
  }
  return std::pair{maior, menor};
}

// A catalog `Version` (a name such as /2.0) overrides the header for a reader: one above the
// forced version goes, so the file declares the version its header gives.
void retirar_versao_maior_do_catalogo(QPDF& qpdf, const std::string& versao) {
  auto catalogo = qpdf.getTrailer().getKey("/Root");
  if (!catalogo.isDictionary()) return;
  auto declarada = catalogo.getKey("/Version");
  if (!declarada.isName()) return;
  const auto forcada = numero_versao(versao);
  const auto lida = numero_versao(declarada.getName().substr(1));
  if (forcada && lida && *lida > *forcada) catalogo.removeKey("/Version");
}

// One writer setup for every output, so files and memory get the same bytes.
void configurar_escritor(QPDF& qpdf, QPDFWriter& escritor, const std::string& versao) {
  // QPDFWriter writes `Size` only when the trailer has one; the trailer that qpdf rebuilds
  // from a damaged file may lack it, and the file written would not open again.
  auto trailer = qpdf.getTrailer();
  if (!trailer.hasKey("/Size")) trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(0));
  escritor.setObjectStreamMode(qpdf_o_generate);
  escritor.setNewlineBeforeEndstream(true);
  escritor.setCompressStreams(false);
  escritor.setDecodeLevel(qpdf_dl_none);
  escritor.setPreserveEncryption(false);
  if (!versao.empty()) {
    retirar_versao_maior_do_catalogo(qpdf, versao);
    escritor.forcePDFVersion(versao);
  }
}

// Bytes from the writer go to the file in blocks as they come; the writer's own buffers hold
// at most one object stream at a time.
class PipelineFicheiro final : public Pipeline {
 public:
  explicit PipelineFicheiro(const platform::FicheiroAberto& ficheiro)
      : Pipeline("ficheiro", nullptr), ficheiro_(ficheiro) {}

  void write(unsigned char const* dados, size_t tamanho) override {
    pendente_.append(reinterpret_cast<const char*>(dados), tamanho);
    escritos_ += tamanho;
    if (pendente_.size() >= kBloco) esvaziar();
  }
  // qpdf finishes its output from a destructor, where an exception would end the process:
  // the failure is kept for the caller instead.
  void finish() override {
    try {
      esvaziar();
    } catch (const std::runtime_error&) {
    }
  }
  std::size_t escritos() const { return escritos_; }
  const std::optional<std::string>& erro() const { return erro_; }

 private:
  static constexpr std::size_t kBloco = 1 << 18;

  void esvaziar() {
    // After a failure qpdf still finishes its pipelines while unwinding: nothing more to do.
    if (pendente_.empty() || erro_) return;
    auto r = platform::escrever_tudo(ficheiro_, pendente_);
    pendente_.clear();
    if (!r) {
      erro_ = r.erro();
      throw std::runtime_error(r.erro());
    }
  }

  const platform::FicheiroAberto& ficheiro_;
  std::string pendente_;
  std::size_t escritos_ = 0;
  std::optional<std::string> erro_;
};

Resultado<void> repor_segundo_identificador_no_ficheiro(const platform::FicheiroAberto& ficheiro,
                                                        std::size_t tamanho,
                                                        const std::string& segundo) {
  constexpr std::size_t kFinal = 64;
  const std::size_t inicio_final = tamanho > kFinal ? tamanho - kFinal : 0;
  auto final_ = platform::ler_intervalo(ficheiro, inicio_final, tamanho - inicio_final);
  if (!final_) return final_.erro_como_valor();
  const auto inicio = inicio_xref(*final_, inicio_final);
  if (!inicio) return {};
  auto trecho = platform::ler_intervalo(ficheiro, *inicio, tamanho - *inicio);
  if (!trecho) return trecho.erro_como_valor();
  if (!repor_segundo_identificador(*trecho, segundo)) return {};
  return platform::reescrever_final(ficheiro, *inicio, *trecho);
}

}  // namespace

Resultado<std::string> gravar_pdf_em_bytes(QPDF& qpdf) {
  return gravar_pdf_em_bytes(qpdf, std::string());
}

Resultado<std::string> gravar_pdf_em_bytes(QPDF& qpdf, const std::string& versao) {
  return na_fronteira([&]() -> Resultado<std::string> {
    QPDFWriter escritor(qpdf);
    configurar_escritor(qpdf, escritor, versao);
    escritor.setOutputMemory();
    escritor.write();
    auto buffer = escritor.getBufferSharedPointer();
    std::string pdf(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    if (auto segundo = segundo_identificador(qpdf)) {
      if (auto inicio = inicio_xref(pdf, 0)) {
        std::string trecho = pdf.substr(*inicio);
        if (repor_segundo_identificador(trecho, *segundo))
          pdf.replace(*inicio, std::string::npos, trecho);
      }
    }
    auto sem_cr = terminar_streams_sem_cr(pdf);
    if (!sem_cr) return sem_cr.erro_como_valor();
    return pdf;
  });
}

Resultado<void> gravar_pdf_em_ficheiro(QPDF& qpdf, const platform::FicheiroAberto& ficheiro) {
  return gravar_pdf_em_ficheiro(qpdf, ficheiro, std::string());
}

Resultado<void> gravar_pdf_em_ficheiro(QPDF& qpdf, const platform::FicheiroAberto& ficheiro,
                                       const std::string& versao, bool* falha_do_ficheiro) {
  if (falha_do_ficheiro) *falha_do_ficheiro = false;
  auto do_ficheiro = [falha_do_ficheiro](Resultado<void> falhou) {
    if (falha_do_ficheiro) *falha_do_ficheiro = true;
    return falhou;
  };
  PipelineFicheiro saida(ficheiro);
  auto escrito = na_fronteira([&]() -> Resultado<void> {
    QPDFWriter escritor(qpdf);
    configurar_escritor(qpdf, escritor, versao);
    escritor.setOutputPipeline(&saida);
    escritor.write();
    saida.finish();  // idempotent; the writer normally did it already
    return {};
  });
  // A write the system refused also throws out of qpdf: the file's own error is the one to tell.
  if (saida.erro()) return do_ficheiro(falha(*saida.erro()));
  if (!escrito) return escrito;
  return na_fronteira([&]() -> Resultado<void> {
    if (auto segundo = segundo_identificador(qpdf)) {
      auto reposto = repor_segundo_identificador_no_ficheiro(ficheiro, saida.escritos(), *segundo);
      if (!reposto) return do_ficheiro(reposto);
    }
    return terminar_streams_sem_cr(ficheiro);
  });
}

}  // namespace zavel::pdf
