#pragma once

// A stamp written into the page's own content stream. As a stream of its own, every stamp
// costs an object, a dictionary and a deflate of its own of about a hundred bytes that
// compress poorly alone: on small pages that doubled the page's share of the file.

#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/base/qpdf.hpp"
#include "pdf_export/deduplicacao_streams.hpp"
#include "pdf_export/navegacao.hpp"

namespace zavel::pdf_export {

// How many places in the pages' Contents name each stream or a stream of the same filters
// and bytes.
using UsosConteudo = std::unordered_map<QPDFObjGen, int, HashObjGen>;

// Counts the streams named by the Contents of the pages in `paginas` (each page once).
UsosConteudo contar_usos_conteudo(QPDF& documento, const PaginasSaida& paginas);

// Sets the page's Contents to one stream: the page's drawing (`conteudos`, decoded and joined
// in order) enclosed in "q" and "Q" unless it leaves the initial state as it was, then
// `carimbo`; the same drawing as the array [q, drawing, Q, stamp].
// The first of `conteudos` takes the joined data, deflated by the compression rule.
// Answers false, with nothing changed, when a stream of `conteudos` is named elsewhere in
// the pages (or has a twin there) or cannot be decoded without loss: the caller then keeps the
// streams apart.
bool juntar_carimbo_ao_conteudo(QPDF& documento, QPDFObjectHandle pagina,
                                const std::vector<QPDFObjectHandle>& conteudos,
                                std::string_view carimbo, const UsosConteudo& usos);

}  // namespace zavel::pdf_export
