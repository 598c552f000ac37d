#pragma once

// The fixed sheets that the written-piece targets build around their input.

#include <string>

#include "pdf/writer/payload_peca.hpp"

namespace zavel::fuzz {

// An A4 text sheet holding one line of text.
inline pdf::FolhaPayload folha_texto(const std::string& texto) {
  pdf::FolhaPayload folha;
  folha.tipoFolha = "texto";
  folha.larguraMm = 210;
  folha.alturaMm = 297;
  pdf::TextoPayload linha;
  linha.texto = texto;
  linha.xMm = 25;
  linha.yMm = 40;
  folha.textos = {linha};
  return folha;
}

}  // namespace zavel::fuzz
