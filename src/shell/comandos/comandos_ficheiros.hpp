#pragma once

// The file commands of the bridge: saving and reading whole files, checking that a
// path exists and creating folders. Failures carry the system's own error text.

#include <filesystem>
#include <string>
#include <string_view>

#include "comum/conteudo_recebido.hpp"
#include "comum/resultado.hpp"
#include "platform/memoria_partilhada.hpp"

namespace zavel::shell {

// The whole path text with `sufixo` appended (relatorio.pdf + ".tmp" = relatorio.pdf.tmp);
// no extension is replaced.
std::filesystem::path caminho_com_sufixo(const std::filesystem::path& caminho,
                                         std::string_view sufixo);

// A path as the page wrote it. A text holding a NUL byte is refused (EINVAL's text): the
// system would read it only up to that byte and act on another file.
Resultado<std::filesystem::path> caminho_da_pagina(const std::string& texto);

// The bytes the page sent; "Base64 inválido: " and the decoder's text when its Base64 text
// does not decode.
Resultado<std::string_view> bytes_do_conteudo(ConteudoRecebido& conteudo);

// gravar_ficheiro_binario: creates the missing folders, decodes, writes and flushes
// `caminho`.tmp (the next free name beside it while another save writes that one), keeps the
// previous content as `caminho`.bak and moves the new file over `caminho` in one step, with
// `caminho`'s permission bits. A failure leaves no temporary; `caminho` stays as it was.
Resultado<void> gravar_ficheiro_binario(const std::string& caminho, ConteudoRecebido conteudo);

// ler_ficheiro_binario: the whole file in a sealed memory block (the page receives its Base64
// text).
Resultado<platform::MemoriaPartilhada> ler_ficheiro_binario(const std::string& caminho);

// verificar_existe: whether the path's metadata can be read (file or folder). Never fails.
bool verificar_existe(const std::string& caminho);

// criar_diretorio: the folder with all its missing ancestors; an existing folder is fine.
Resultado<void> criar_diretorio(const std::string& caminho);

}  // namespace zavel::shell
