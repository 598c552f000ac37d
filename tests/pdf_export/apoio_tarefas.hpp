#pragma once

// Stand-ins for the world around export jobs: an event recorder, a gate that holds a job at a
// point of its work, a pipeline that goes through the phases without PDF work, and manifests.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "apoio/ficheiros_teste.hpp"
#include "pdf_export/eventos.hpp"
#include "pdf_export/exportar_manifesto.hpp"
#include "pdf_export/manifesto.hpp"

namespace zavel::pdf_export::teste {

// Long enough never to fire on a sound run; it only turns a broken run into a failure
// instead of a hang.
inline constexpr std::chrono::seconds ESPERA_MAXIMA{60};

struct EventoGravado {
  std::string nome;
  std::string payload;
};

class GravadorEventos : public EmissorEventos {
 public:
  Resultado<void> emitir(std::string_view evento, std::string_view payload) const override;

  std::vector<EventoGravado> eventos() const;
  // The payloads of one job's events, in emission order.
  std::vector<std::string> payloads(const std::string& id_tarefa) const;
  // The `estado` texts of one job's events.
  std::vector<std::string> estados(const std::string& id_tarefa) const;
  // Waits until an event of the job carries this fase; false if none came.
  bool esperar_fase(const std::string& id_tarefa, const std::string& fase) const;

  // When set, every emission fails with this text (the state must still be stored).
  void falhar_com(std::string texto);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable chegou_;
  mutable std::vector<EventoGravado> eventos_;
  std::string falha_;
};

class Portao {
 public:
  void abrir();
  bool esperar();  // false if never opened

 private:
  std::mutex mutex_;
  std::condition_variable aberto_cv_;
  bool aberto_ = false;
};

// Called after each report of the stand-in pipeline; an error ends that manifest with it.
using AposFase = std::function<Resultado<void>(std::size_t indice, std::string_view fase)>;

// Goes through the phases of each manifest the way the real export does (checkpoint, then
// report), writes a small file to the manifest's `saida` and answers its result.
PipelineExportacao pipeline_falso(AposFase apos_fase = {});

// A manifest with one base page and one external page per `externos` path.
Manifesto manifesto(const std::string& saida, const std::string& base,
                    const std::vector<std::string>& externos = {});

// The common scratch folder, its paths as texts (manifests hold paths as texts).
class PastaTemporaria : public zavel::teste::PastaTemporaria {
 public:
  std::string operator/(std::string_view nome) const { return (caminho() / nome).string(); }
};

void criar_ficheiro(const std::string& caminho, const std::string& conteudo = "%PDF-1.7\n");

// A scratch folder, the working folder while it lives, holding `real` (with a subfolder `sub`)
// and `ligacao`, a symbolic link to `real`: a file of `real` can be named in several ways.
class PastaComLigacao {
 public:
  PastaComLigacao();
  const std::filesystem::path& acima() const { return pasta_.caminho(); }
  std::filesystem::path real() const { return acima() / "real"; }

 private:
  PastaTemporaria pasta_;
  zavel::teste::PastaAtual atual_;
};

// Two names of one file `nome` of `real`: the job's output, and another path to that file.
struct Grafias {
  const char* caso;
  std::string (*saida)(const PastaComLigacao& pasta, const std::string& nome);
  std::string (*outra)(const PastaComLigacao& pasta, const std::string& nome);
  bool ligacao_fisica = false;  // `outra` names a second hard link, which the test makes
};

// Through the linked folder (either way round), through "..", relative beside absolute (either
// way round), and a second hard link.
extern const std::vector<Grafias> GRAFIAS_DO_MESMO_FICHEIRO;

}  // namespace zavel::pdf_export::teste
