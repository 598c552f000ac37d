#pragma once

// Small valid documents built in memory for the export tests.

#include <memory>
#include <string>

#include "pdf/base/qpdf.hpp"

namespace zavel::teste {

// A document of `paginas` pages, each with its own content stream holding `conteudo`, and a
// fixed trailer `ID`, so writing it twice gives the same bytes.
std::unique_ptr<QPDF> documento_de_teste(int paginas, const std::string& conteudo);

// A new stream with `dados` as stored bytes and the entries of `dicionario` (PDF syntax,
// references allowed) added to its dictionary.
QPDFObjectHandle nova_stream(QPDF& qpdf, const std::string& dados,
                             const std::string& dicionario = "<< >>");

// A stream whose data source fails when read, as a broken input would.
QPDFObjectHandle stream_ilegivel(QPDF& qpdf, const std::string& texto_erro);

}  // namespace zavel::teste
