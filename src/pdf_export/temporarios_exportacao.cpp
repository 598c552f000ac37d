#include "pdf_export/temporarios_exportacao.hpp"

#include <mutex>
#include <set>

#include "pdf_export/caminhos_exportacao.hpp"

namespace zavel::pdf_export {
namespace {

struct TemporariosEmUso {
  std::mutex mutex;
  std::multiset<std::string> nomes;  // a name registered twice stays until released twice
};

// Never destroyed: a save on a detached job thread may still release its name at exit.
TemporariosEmUso& temporarios() {
  static auto* emUso = new TemporariosEmUso;
  return *emUso;
}

}  // namespace

void registar_temporario_em_uso(std::string_view caminho) {
  auto& t = temporarios();
  std::lock_guard<std::mutex> trinco(t.mutex);
  t.nomes.insert(nome_do_caminho(caminho));
}

void libertar_temporario_em_uso(std::string_view caminho) {
  auto& t = temporarios();
  std::lock_guard<std::mutex> trinco(t.mutex);
  auto it = t.nomes.find(nome_do_caminho(caminho));
  if (it != t.nomes.end()) t.nomes.erase(it);
}

bool temporario_em_uso(std::string_view caminho) {
  auto& t = temporarios();
  std::lock_guard<std::mutex> trinco(t.mutex);
  return t.nomes.contains(nome_do_caminho(caminho));
}

TemporarioEmUso::TemporarioEmUso(std::string caminho) : caminho_(std::move(caminho)) {
  registar_temporario_em_uso(caminho_);
}

TemporarioEmUso::~TemporarioEmUso() {
  libertar_temporario_em_uso(caminho_);
}

}  // namespace zavel::pdf_export
