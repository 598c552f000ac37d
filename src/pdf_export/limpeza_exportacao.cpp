#include "pdf_export/limpeza_exportacao.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "comum/resultado.hpp"
#include "pdf_export/caminhos_exportacao.hpp"
#include "pdf_export/temporarios_exportacao.hpp"
#include "platform/ficheiros.hpp"
#include "platform/temporarios_vivos.hpp"

namespace zavel::pdf_export {
namespace fs = std::filesystem;
namespace {

bool contem_caminho(const std::vector<std::string>& caminhos, const std::string& caminho) {
  return std::any_of(caminhos.begin(), caminhos.end(),
                     [&](const std::string& c) { return mesmo_caminho(c, caminho); });
}

void juntar_sem_repetir(std::vector<std::string>& caminhos, const std::string& caminho) {
  if (!contem_caminho(caminhos, caminho)) caminhos.push_back(caminho);
}

std::vector<std::string> saidas(const std::vector<Manifesto>& manifestos) {
  std::vector<std::string> s;
  for (const auto& m : manifestos) s.push_back(m.saida);
  return s;
}

// The job's outputs as paths and as the files now under them (after the saves), so that an
// output reached by another spelling (a linked folder, "..", relative beside absolute, a
// second hard link) is known too.
struct SaidasDaTarefa {
  std::vector<std::string> caminhos;
  std::vector<platform::IdentidadeFicheiro> ficheiros;

  explicit SaidasDaTarefa(const std::vector<Manifesto>& manifestos) : caminhos(saidas(manifestos)) {
    for (const auto& caminho : caminhos) {
      if (auto ficheiro = platform::identidade_ficheiro(caminho)) ficheiros.push_back(*ficheiro);
    }
  }

  bool inclui(const std::string& caminho) const {
    if (contem_caminho(caminhos, caminho)) return true;
    const auto ficheiro = platform::identidade_ficheiro(caminho);
    return ficheiro && std::find(ficheiros.begin(), ficheiros.end(), *ficheiro) != ficheiros.end();
  }
};

std::string mensagem(const char* acao, const std::string& caminho, const std::error_code& erro) {
  return std::string(acao) + caminho + ": " + erro.message();
}

// Through the platform layer, whose fault hook lets tests make the removal fail.
void remover(const std::string& caminho, std::vector<std::string>& mensagens) {
  const auto removido = platform::remover_ficheiro(caminho);
  if (removido) return;
  // Gone since it was seen (another job's clean-up took it): nothing left to remove.
  std::error_code erro;
  if (fs::symlink_status(caminho, erro).type() == fs::file_type::not_found) return;
  mensagens.push_back("Não foi possível remover o temporário " + caminho + ": " + removido.erro());
}

void remover_entradas(const std::vector<std::string>& entradas,
                      const SaidasDaTarefa& saidas_da_tarefa, std::vector<std::string>& mensagens) {
  for (const auto& entrada : entradas) {
    std::error_code erro;
    if (fs::is_regular_file(fs::status(entrada, erro)) && !saidas_da_tarefa.inclui(entrada)) {
      remover(entrada, mensagens);
    }
  }
}

// A temporary by its name, neither a folder nor a symbolic link, and not the job's own output.
// The type comes from the listing itself where the system gives it, so entries other than
// temporaries are never examined further. Whether a save still writes it is for the removal.
Resultado<bool> e_temporario_a_remover(const fs::directory_entry& entrada,
                                       const SaidasDaTarefa& saidas_da_tarefa) {
  if (!entrada.path().filename().string().starts_with(PREFIXO_TEMPORARIO_EXPORTACAO)) return false;
  std::error_code erro;
  const bool ligacao = entrada.is_symlink(erro);
  const bool pasta = !erro && !ligacao && entrada.is_directory(erro);
  // Gone since the listing (another job's clean-up took it): nothing left to do.
  if (erro == std::errc::no_such_file_or_directory) return false;
  if (erro) return falha(erro.message());
  if (ligacao || pasta) return false;
  return !saidas_da_tarefa.inclui(entrada.path().string());
}

// Only a temporary that no save, in this process or another, is still writing.
void remover_se_morto(const fs::path& caminho, std::vector<std::string>& mensagens) {
  const auto removido = platform::remover_temporario_morto(caminho);
  if (removido) return;
  mensagens.push_back("Não foi possível remover o temporário " + caminho.string() + ": " +
                      removido.erro());
}

void varrer_temporarios(const std::string& pasta, const SaidasDaTarefa& saidas_da_tarefa,
                        std::vector<std::string>& mensagens) {
  std::error_code erro;
  fs::directory_iterator it(pasta, erro);
  if (erro) {
    std::error_code ignorado;
    if (fs::exists(pasta, ignorado)) {
      mensagens.push_back(mensagem("Não foi possível procurar temporários em ", pasta, erro));
    }
    return;
  }
  for (; it != fs::directory_iterator(); it.increment(erro)) {
    const auto remover_entrada = e_temporario_a_remover(*it, saidas_da_tarefa);
    if (!remover_entrada) {
      mensagens.push_back("Não foi possível listar temporários em " + pasta + ": " +
                          remover_entrada.erro());
    } else if (*remover_entrada) {
      remover_se_morto(it->path(), mensagens);
    }
  }
  // The listing itself broke: it cannot move past the failing entry, so it ends here.
  if (erro) mensagens.push_back(mensagem("Não foi possível listar temporários em ", pasta, erro));
}

}  // namespace

std::vector<std::string> entradas_da_exportacao(const std::vector<Manifesto>& manifestos) {
  const std::vector<std::string> saidas_da_tarefa = saidas(manifestos);
  std::vector<std::string> entradas;
  auto juntar = [&](const std::string& caminho) {
    // The file before a NUL is not the one the manifest named: never removed.
    if (caminho_com_nul(caminho)) return;
    if (!contem_caminho(saidas_da_tarefa, caminho)) juntar_sem_repetir(entradas, caminho);
  };
  for (const auto& m : manifestos) {
    juntar(m.paginasBase);
    for (const auto& pagina : m.paginas) {
      if (const auto* externo = std::get_if<PaginaExterno>(&pagina.conteudo)) {
        juntar(externo->ficheiro);
      }
    }
  }
  return entradas;
}

std::vector<std::string> pastas_da_exportacao(const std::vector<std::string>& entradas,
                                              const std::vector<Manifesto>& manifestos) {
  std::vector<std::string> pastas;
  auto juntar = [&](const std::string& caminho) {
    if (caminho_com_nul(caminho)) return;
    if (auto pasta = pasta_do_caminho(caminho)) juntar_sem_repetir(pastas, *pasta);
  };
  for (const auto& entrada : entradas) juntar(entrada);
  for (const auto& m : manifestos) juntar(m.saida);
  return pastas;
}

std::vector<std::string> limpar_exportacao(const std::vector<Manifesto>& manifestos) {
  std::vector<std::string> mensagens;
  const SaidasDaTarefa saidas_da_tarefa(manifestos);
  const auto entradas = entradas_da_exportacao(manifestos);
  remover_entradas(entradas, saidas_da_tarefa, mensagens);
  for (const auto& pasta : pastas_da_exportacao(entradas, manifestos)) {
    varrer_temporarios(pasta, saidas_da_tarefa, mensagens);
  }
  return mensagens;
}

}  // namespace zavel::pdf_export
