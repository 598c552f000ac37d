#include "platform/gravacao_substituicao.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/temporarios_vivos.hpp"

namespace zavel::platform {
namespace {

namespace fs = std::filesystem;

std::atomic<std::uint64_t> contador_temporarios{1};

// Enough for any folder where other processes left temporaries of the same names; a hook
// or a file system that says "taken" to every name ends the write instead of looping.
constexpr int kTentativasNome = 100;

struct FalhaEtapa {
  EtapaSubstituicao etapa;
  std::string texto;
};

// The process's file-creation mask, read without changing it (umask() would, for a moment, for
// every thread).
std::optional<mode_t> mascara_de_criacao() {
  std::ifstream estado("/proc/self/status");
  std::string linha;
  while (std::getline(estado, linha)) {
    if (!linha.starts_with("Umask:")) continue;
    const auto inicio = linha.find_first_not_of(" \t", 6);
    if (inicio == std::string::npos) return std::nullopt;
    unsigned mascara = 0;
    const char* fim = linha.data() + linha.size();
    const auto [resto, erro] = std::from_chars(linha.data() + inicio, fim, mascara, 8);
    if (erro != std::errc() || resto != fim) return std::nullopt;
    return static_cast<mode_t>(mascara & 0777);
  }
  return std::nullopt;
}

Resultado<TemporarioVivo> criar_temporario(const Substituicao& s, fs::path& nome) {
  for (int tentativa = 0; tentativa < kTentativasNome; ++tentativa) {
    nome = s.nome_temporario();
    auto criado = criar_temporario_vivo(nome);
    if (!criado) return criado.erro_como_valor();
    if (*criado) return std::move(**criado);
  }
  return erro_do_sistema(EEXIST);
}

// Everything after the temporary exists; the caller removes it when this fails.
std::optional<FalhaEtapa> escrever_e_mover(const Substituicao& s, FicheiroAberto ficheiro,
                                           const fs::path& temporario) {
  using enum EtapaSubstituicao;
  if (auto modo = permissoes_para_substituir(s.destino))
    (void)::fchmod(ficheiro.descritor(), *modo);
  if (auto escrito = s.escrever(ficheiro); !escrito) return FalhaEtapa{escrever, escrito.erro()};
  if (auto r = sincronizar_ficheiro(ficheiro); !r) return FalhaEtapa{sincronizar, r.erro()};
  // close can report a write-back failure that fsync did not: the file is then not sound.
  if (auto r = fechar_ficheiro(std::move(ficheiro)); !r) return FalhaEtapa{sincronizar, r.erro()};
  if (s.antes_de_mover) {
    if (auto r = s.antes_de_mover(); !r) return FalhaEtapa{antes_de_mover, r.erro()};
  }
  if (auto r = substituir_ficheiro(temporario, s.destino); !r) return FalhaEtapa{mover, r.erro()};
  return std::nullopt;
}

std::optional<FalhaEtapa> substituir(const Substituicao& s) {
  if (auto r = destino_substituivel(s.destino); !r) {
    return FalhaEtapa{EtapaSubstituicao::destino, r.erro()};
  }
  fs::path temporario;
  auto criado = criar_temporario(s, temporario);
  if (!criado) return FalhaEtapa{EtapaSubstituicao::criar, criado.erro()};
  auto falhou = escrever_e_mover(s, std::move(criado->ficheiro), temporario);
  // Removed while still locked, so that no clean-up can take the name in between; once moved
  // the temporary has no name left and removing it fails, harmlessly.
  if (falhou) (void)remover_ficheiro(temporario);
  return falhou;
}

// "{nome}.{digitos}.{digitos}.tmp" (or ".tmp.pdf", a printed page's) for the file name `nome`.
bool temporario_ao_lado_de(std::string_view candidato, std::string_view nome) {
  if (!candidato.starts_with(nome)) return false;
  candidato.remove_prefix(nome.size());
  if (candidato.ends_with(".pdf")) candidato.remove_suffix(4);
  if (!candidato.ends_with(".tmp")) return false;
  candidato.remove_suffix(4);
  for (int parte = 0; parte < 2; ++parte) {
    if (candidato.empty() || candidato.front() != '.') return false;
    candidato.remove_prefix(1);
    std::size_t digitos = 0;
    while (digitos < candidato.size() && candidato[digitos] >= '0' && candidato[digitos] <= '9') {
      ++digitos;
    }
    if (digitos == 0) return false;
    candidato.remove_prefix(digitos);
  }
  return candidato.empty();
}

}  // namespace

// A destination that a rename would turn into a regular file although it is none (a FIFO,
// a device) is refused; a name not there yet, or not reachable, is for the creation to judge.
Resultado<void> destino_substituivel(const fs::path& destino) {
  if (auto valido = caminho_utilizavel(destino); !valido) return valido;
  // An empty name has no folder to hold a temporary.
  if (destino.empty()) return erro_do_sistema(ENOENT);
  struct stat info {};
  if (::lstat(destino.c_str(), &info) != 0) return {};
  if (S_ISDIR(info.st_mode)) return erro_do_sistema(EISDIR);
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return erro_do_sistema(EINVAL);
  return {};
}

std::optional<mode_t> permissoes_para_substituir(const fs::path& destino) {
  struct stat anterior {};
  if (::stat(destino.c_str(), &anterior) == 0 && S_ISREG(anterior.st_mode)) {
    return anterior.st_mode & 07777;
  }
  if (auto mascara = mascara_de_criacao()) return 0666 & ~*mascara;
  return std::nullopt;
}

Resultado<void> substituir_com_temporario(const Substituicao& substituicao) {
  auto falhou = substituir(substituicao);
  if (!falhou) return {};
  if (!substituicao.redigir) return falha(std::move(falhou->texto));
  return falha(substituicao.redigir(falhou->etapa, falhou->texto));
}

std::function<fs::path()> primeiro_nome_e_seguintes(fs::path primeiro,
                                                    std::function<fs::path()> seguintes) {
  return [primeiro = std::optional<fs::path>(std::move(primeiro)),
          seguintes = std::move(seguintes)]() mutable {
    if (!primeiro) return seguintes();
    return *std::exchange(primeiro, std::nullopt);
  };
}

fs::path caminho_temporario_ao_lado(const fs::path& destino) {
  std::string nome = destino.native();
  nome += '.';
  nome += std::to_string(::getpid());
  nome += '.';
  nome += std::to_string(contador_temporarios.fetch_add(1));
  nome += ".tmp";
  return nome;
}

void remover_temporarios_mortos_ao_lado(const fs::path& destino) {
  if (!caminho_utilizavel(destino) || !destino.has_filename()) return;
  const std::string nome = destino.filename().native();
  const fs::path pasta = destino.parent_path();
  std::error_code erro;
  fs::directory_iterator it(pasta.empty() ? fs::path(".") : pasta, erro);
  for (; !erro && it != fs::directory_iterator(); it.increment(erro)) {
    if (temporario_ao_lado_de(it->path().filename().native(), nome)) {
      (void)remover_temporario_morto(pasta / it->path().filename());
    }
  }
}

Resultado<void> gravar_ficheiro_substituindo(const fs::path& destino, std::string_view bytes) {
  remover_temporarios_mortos_ao_lado(destino);
  return substituir_com_temporario({
      destino,
      [&destino] { return caminho_temporario_ao_lado(destino); },
      [bytes](const FicheiroAberto& ficheiro) { return escrever_tudo(ficheiro, bytes); },
      {},
      {},
  });
}

}  // namespace zavel::platform
