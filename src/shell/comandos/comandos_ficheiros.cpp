#include "shell/comandos/comandos_ficheiros.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/ficheiros.hpp"
#include "platform/gravacao_substituicao.hpp"
#include "platform/temporarios_vivos.hpp"

namespace zavel::shell {
namespace {

namespace fs = std::filesystem;

Erro erro_do_sistema(const std::error_code& codigo) {
  return falha(codigo.message());
}

Resultado<void> criar_pastas(const fs::path& pasta) {
  std::error_code codigo;
  fs::create_directories(pasta, codigo);
  if (codigo) return erro_do_sistema(codigo);
  return {};
}

bool metadados_legiveis(const fs::path& caminho) {
  std::error_code codigo;
  const auto estado = fs::status(caminho, codigo);
  return !codigo && fs::exists(estado);
}

}  // namespace

fs::path caminho_com_sufixo(const fs::path& caminho, std::string_view sufixo) {
  fs::path resultado = caminho;
  resultado += sufixo;
  return resultado;
}

Resultado<fs::path> caminho_da_pagina(const std::string& texto) {
  if (texto.find('\0') != std::string::npos)
    return erro_do_sistema({EINVAL, std::system_category()});
  return fs::path(texto);
}

Resultado<std::string_view> bytes_do_conteudo(ConteudoRecebido& conteudo) {
  auto bytes = conteudo.bytes();
  if (!bytes) return falha("Base64 inválido: " + bytes.erro());
  return bytes;
}

Resultado<void> gravar_ficheiro_binario(const std::string& texto, ConteudoRecebido conteudo) {
  auto lido = caminho_da_pagina(texto);
  if (!lido) return lido.erro_como_valor();
  const fs::path& caminho = *lido;
  if (const fs::path pasta = caminho.parent_path(); !pasta.empty()) {
    if (auto r = criar_pastas(pasta); !r) return r;
  }
  auto bytes = bytes_do_conteudo(conteudo);
  if (!bytes) return bytes.erro_como_valor();

  const fs::path temporario = caminho_com_sufixo(caminho, ".tmp");
  const fs::path copia = caminho_com_sufixo(caminho, ".bak");
  // A ".tmp" that an earlier save left is dead and takes the new content, as would an
  // existing one; one that another save is writing, a link or a folder is left alone, and the
  // temporary then takes the next free name beside the file.
  (void)platform::remover_temporario_morto(temporario);
  platform::remover_temporarios_mortos_ao_lado(caminho);
  return platform::substituir_com_temporario({
      caminho,
      platform::primeiro_nome_e_seguintes(
          temporario, [&caminho] { return platform::caminho_temporario_ao_lado(caminho); }),
      [&](const platform::FicheiroAberto& ficheiro) {
        return platform::escrever_tudo(ficheiro, *bytes);
      },
      // The copy of the file being replaced, once the new content is safely on disk.
      [&]() -> Resultado<void> {
        if (!metadados_legiveis(caminho)) return {};
        return platform::copiar_para_ficheiro_novo(caminho, copia);
      },
      {},
  });
}

Resultado<platform::MemoriaPartilhada> ler_ficheiro_binario(const std::string& texto) {
  auto caminho = caminho_da_pagina(texto);
  if (!caminho) return caminho.erro_como_valor();
  auto bytes = platform::ler_ficheiro_para_memoria(*caminho);
  if (!bytes) return bytes.erro_como_valor();
  if (auto r = bytes->selar(); !r) return r.erro_como_valor();
  return bytes;
}

bool verificar_existe(const std::string& texto) {
  auto caminho = caminho_da_pagina(texto);
  if (!caminho) return false;
  return metadados_legiveis(*caminho);
}

Resultado<void> criar_diretorio(const std::string& texto) {
  auto caminho = caminho_da_pagina(texto);
  if (!caminho) return caminho.erro_como_valor();
  return criar_pastas(*caminho);
}

}  // namespace zavel::shell
