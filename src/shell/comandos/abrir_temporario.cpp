/*
 * Writes bytes sent by the page to a file with a plain name inside a private "zaveldor" subfolder,
 * then hands that file's path to the system opener. The steps run in a fixed order: check the
 * name, decode, make and secure the folders, write, close, open. The first failure becomes the
 * answer and nothing after it runs.
 */
#include "shell/comandos/abrir_temporario.hpp"

#include "platform/ficheiros.hpp"
#include "platform/pasta_privada.hpp"
#include "shell/comandos/comandos_ficheiros.hpp"

namespace zavel::shell {
namespace {

bool letra_ascii(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool nome_temporario_valido(const std::string& nome) {
  if (nome.empty() || nome == "." || nome == "..") return false;
  // The three-character view keeps the NUL byte in the set of refused characters; a plain C
  // literal would end before it.
  if (nome.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return false;
  // A drive form names another place on the platform the page was written for.
  return !(nome.size() >= 2 && letra_ascii(nome[0]) && nome[1] == ':');
}

Resultado<void> abrir_temporario(const std::string& nome, ConteudoRecebido conteudo,
                                 const std::filesystem::path& pasta_base,
                                 const AbridorSistema& abrir) {
  if (!nome_temporario_valido(nome)) return falha(TEXTO_NOME_TEMPORARIO_COM_CAMINHO);
  auto bytes = bytes_do_conteudo(conteudo);
  if (!bytes) return bytes.erro_como_valor();
  // Only the parents are created here, because preparar_pasta_privada makes and checks the base
  // folder itself.
  if (auto r = platform::criar_pastas(pasta_base.parent_path()); !r) return r;
  const auto pasta = pasta_base / "zaveldor";
  // The base folder is secured before its "zaveldor" child, so the child is never created inside a
  // folder that has not yet been checked.
  for (const auto& privada : {pasta_base, pasta}) {
    if (auto r = platform::preparar_pasta_privada(privada); !r) return r;
  }
  const auto caminho = pasta / nome;
  auto ficheiro = platform::abrir_ficheiro_sem_ligacao(caminho);
  if (!ficheiro) return ficheiro.erro_como_valor();
  if (auto r = platform::escrever_tudo(*ficheiro, *bytes); !r) return r;
  // The file is closed before the opener runs, so a failed close is the answer and the other
  // program never receives a file that is still held open here.
  if (auto r = platform::fechar_ficheiro(std::move(*ficheiro)); !r) return r;
  return abrir(caminho.string());
}

}  // namespace zavel::shell
