/*
 * Support for the export-task tests: a recorder of emitted events that tests can query per task or
 * block on until a phase arrives, a gate that one thread opens for another, a fake export pipeline
 * that walks the real phase sequence, a manifest builder, and a folder reached through a symlink
 * with pairs of spellings of one file. The recorder and the gate each guard their state with a
 * mutex and wake waiters through a condition variable, with waits capped at ESPERA_MAXIMA.
 */
#include "pdf_export/apoio_tarefas.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "pdf_export/cancelamento_exportacao.hpp"
#include "pdf_export/estado_exportacao.hpp"

namespace zavel::pdf_export::teste {
namespace {

std::string prefixo_payload(const std::string& id_tarefa) {
  // The closing quote after the id keeps task "t1" from matching payloads of task "t10".
  return "{\"idTarefa\":\"" + id_tarefa + "\",\"estado\":";
}

}  // namespace

Resultado<void> GravadorEventos::emitir(std::string_view evento, std::string_view payload) const {
  std::lock_guard<std::mutex> trinco(mutex_);
  // Once a failure text is set, each emit returns it as an error and records nothing.
  if (!falha_.empty()) return falha(falha_);
  eventos_.push_back({std::string(evento), std::string(payload)});
  // Wakes esperar_fase, whose predicate rescans every event recorded so far.
  chegou_.notify_all();
  return {};
}

std::vector<EventoGravado> GravadorEventos::eventos() const {
  std::lock_guard<std::mutex> trinco(mutex_);
  return eventos_;
}

std::vector<std::string> GravadorEventos::payloads(const std::string& id_tarefa) const {
  std::vector<std::string> dele;
  // Filters a copy taken under the lock, so the lock is not held while matching.
  for (const auto& e : eventos()) {
    if (e.payload.starts_with(prefixo_payload(id_tarefa))) dele.push_back(e.payload);
  }
  return dele;
}

std::vector<std::string> GravadorEventos::estados(const std::string& id_tarefa) const {
  const std::size_t inicio = prefixo_payload(id_tarefa).size();
  std::vector<std::string> estados;
  for (const auto& p : payloads(id_tarefa))
    estados.push_back(p.substr(inicio, p.size() - inicio - 1));
  return estados;
}

bool GravadorEventos::esperar_fase(const std::string& id_tarefa, const std::string& fase) const {
  // Ending the pattern with the quote after the phase makes it an exact phase match, not a prefix
  // of a longer phase name.
  const std::string procurado = prefixo_payload(id_tarefa) + "{\"fase\":\"" + fase + "\"";
  std::unique_lock<std::mutex> trinco(mutex_);
  // The predicate is tested before any waiting, so an event that has already arrived returns true
  // at once; false means the maximum wait ran out.
  return chegou_.wait_for(trinco, ESPERA_MAXIMA, [&] {
    for (const auto& e : eventos_) {
      if (e.payload.starts_with(procurado)) return true;
    }
    return false;
  });
}

void GravadorEventos::falhar_com(std::string texto) {
  std::lock_guard<std::mutex> trinco(mutex_);
  // An empty text lets later emits record again.
  falha_ = std::move(texto);
}

void Portao::abrir() {
  std::lock_guard<std::mutex> trinco(mutex_);
  aberto_ = true;
  aberto_cv_.notify_all();
}

bool Portao::esperar() {
  std::unique_lock<std::mutex> trinco(mutex_);
  // Stays open once opened; false only when the wait times out first.
  return aberto_cv_.wait_for(trinco, ESPERA_MAXIMA, [&] { return aberto_; });
}

PipelineExportacao pipeline_falso(AposFase apos_fase) {
  return [apos_fase](const Manifesto& m, const std::atomic<bool>& cancelado,
                     const ReportarFase& reportar,
                     std::size_t indice) -> Resultado<ResultadoExportacaoPdf> {
    // Each phase is reported before the hook runs, so a hook that fails or blocks does so after
    // its phase is visible.
    auto passo = [&](const char* fase, double fracao) -> Resultado<void> {
      reportar(indice, fase, fracao);
      return apos_fase ? apos_fase(indice, fase) : Resultado<void>{};
    };
    const std::pair<const char*, double> fases[] = {
        {FASE_A_LER_PDFS, FRACAO_A_LER_PDFS},
        {FASE_A_ADICIONAR_CARIMBOS, FRACAO_A_ADICIONAR_CARIMBOS},
        {FASE_A_CRIAR_INDICE, FRACAO_A_CRIAR_INDICE},
        {FASE_A_GRAVAR, FRACAO_A_GRAVAR}};
    for (const auto& [fase, fracao] : fases) {
      // Cancellation is checked before every phase and once more before writing, so a cancel set
      // during a hook stops the next step.
      if (auto ativa = verificar_cancelamento(cancelado); !ativa) return ativa.erro_como_valor();
      if (auto r = passo(fase, fracao); !r) return r.erro_como_valor();
    }
    if (auto ativa = verificar_cancelamento(cancelado); !ativa) return ativa.erro_como_valor();
    // The content holds the output path, so the reported size grows with the path's length.
    const std::string conteudo = "%PDF-1.7\n% " + m.saida + "\n";
    criar_ficheiro(m.saida, conteudo);
    // The file already exists when the concluded phase is reported, so a hook failing here leaves
    // it on disk.
    if (auto r = passo(FASE_CONCLUIDA, FRACAO_CONCLUIDA); !r) return r.erro_como_valor();
    return ResultadoExportacaoPdf{
        m.saida, m.paginas.size(), conteudo.size(), CONFORMIDADE_COM_AVISOS, {}};
  };
}

Manifesto manifesto(const std::string& saida, const std::string& base,
                    const std::vector<std::string>& externos) {
  Manifesto m;
  m.versao = VERSAO_MANIFESTO;
  m.saida = saida;
  m.metadados.titulo = "Teste";
  m.paginasBase = base;
  // Page 0 is the single base page; external i becomes page i + 2 at 210 by 297 mm, so two
  // externals give three pages numbered 1, 2 and 3.
  m.paginas.resize(1 + externos.size());
  m.paginas[0].conteudo = PaginaBase{1, 0};
  for (std::size_t i = 0; i < externos.size(); ++i) {
    PaginaExterno externo;
    externo.n = static_cast<std::uint32_t>(i + 2);
    externo.ficheiro = externos[i];
    externo.larguraMm = 210;
    externo.alturaMm = 297;
    m.paginas[i + 1].conteudo = std::move(externo);
  }
  return m;
}

void criar_ficheiro(const std::string& caminho, const std::string& conteudo) {
  // Truncates or creates the file; an open or write failure is not reported.
  std::ofstream(caminho, std::ios::binary) << conteudo;
}

// atual_ is built from pasta_, which works only while pasta_ is declared before atual_.
PastaComLigacao::PastaComLigacao() : atual_(pasta_.caminho()) {
  std::filesystem::create_directories(real() / "sub");
  // Makes acima()/ligacao a directory symlink to real(), giving a second path to every file there.
  std::filesystem::create_directory_symlink(real(), acima() / "ligacao");
}

namespace {

std::string em_real(const PastaComLigacao& p, const std::string& nome) {
  return (p.real() / nome).string();
}

}  // namespace

// Each entry names two paths to one file, by symlink, by sub/.., or by an absolute against a
// relative path starting at real/; the last entry's second path adds .par and is the only one to
// set the trailing flag.
const std::vector<Grafias> GRAFIAS_DO_MESMO_FICHEIRO = {
    {"pasta ligada na saída",
     [](const PastaComLigacao& p, const std::string& n) {
       return (p.acima() / "ligacao" / n).string();
     },
     em_real},
    {"pasta ligada na outra", em_real,
     [](const PastaComLigacao& p, const std::string& n) {
       return (p.acima() / "ligacao" / n).string();
     }},
    {"pasta de cima por ..", em_real,
     [](const PastaComLigacao& p, const std::string& n) {
       return (p.real() / "sub" / ".." / n).string();
     }},
    {"saída absoluta, outra relativa", em_real,
     [](const PastaComLigacao&, const std::string& n) { return "real/" + n; }},
    {"saída relativa, outra absoluta",
     [](const PastaComLigacao&, const std::string& n) { return "real/" + n; }, em_real},
    {"segunda ligação física", em_real,
     [](const PastaComLigacao& p, const std::string& n) { return em_real(p, n) + ".par"; }, true},
};

}  // namespace zavel::pdf_export::teste
