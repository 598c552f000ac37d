#pragma once

// Pieces, external PDFs and profiles built for the written-piece tests.

#include <string>
#include <vector>

#include "apoio/ficheiros_teste.hpp"
#include "pdf/base/qpdf.hpp"
#include "pdf/writer/payload_peca.hpp"

namespace zavel::teste {

inline const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The program's built-in sRGB profile, written once per test process.
std::string caminho_perfil_srgb();

// An external PDF of `paginas` pages of [0 0 595 842], each with one content stream.
std::string pdf_externo(const std::string& nome, int paginas);

pdf::FolhaPayload folha_texto(std::vector<pdf::TextoPayload> textos, double largura = 210,
                              double altura = 297);
pdf::FolhaPayload folha_externa(const std::string& caminho, bool carimbo = false);

// A piece with the given sheets, the DejaVu font and the built-in profile.
pdf::ExportarPecaPayload peca_com(std::vector<pdf::FolhaPayload> folhas);

// The decoded data of a stream.
std::string dados_stream(QPDFObjectHandle stream);

QPDFObjectHandle pagina_de(QPDF& q, std::size_t indice);

}  // namespace zavel::teste
