#pragma once

// The pages of a PDF read from outside: bounds on its page tree, checked before qpdf lists its
// pages, and what makes a page whole.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "comum/resultado.hpp"
#include "pdf/base/qpdf.hpp"

namespace zavel::pdf {

// qpdf lists a page named twice as a new copy of it, so six bytes of a hostile file
// ("3 0 R ") cost a whole page object; and it walks the tree recursively, so a tree nested a
// few thousand levels deep overflows the stack. Real documents stay far below both: balanced
// trees of a few levels, at most some thousands of pages. Past them the file is refused as
// unreadable.
inline constexpr std::size_t LIMITE_PAGINAS_FICHEIRO = 100000;
inline constexpr std::size_t LIMITE_NIVEIS_ARVORE_PAGINAS = 256;

// The reason the tree under the catalog's Pages passes one of the bounds, or none. Each node
// is walked once, so loops end; the walk keeps its own stack. qpdf may throw on damage it
// finds while reading the nodes.
std::optional<std::string> excesso_arvore_paginas(
    QPDF& documento, std::size_t limite_paginas = LIMITE_PAGINAS_FICHEIRO,
    std::size_t limite_niveis = LIMITE_NIVEIS_ARVORE_PAGINAS);

// Page content a file may hold in all, decoded: 64 times the file's size, and at least
// 64 MiB. Page content shrinks a few times when compressed, and pages draw their images as
// XObjects, not in their content; a few kilobytes of a hostile file may inflate to gigabytes.
inline constexpr std::size_t CONTEUDO_POR_BYTE_FICHEIRO = 64;
inline constexpr std::size_t LIMITE_MINIMO_CONTEUDO_PAGINAS = std::size_t{64} << 20;
std::size_t limite_conteudo_paginas(std::size_t bytes_ficheiro);

// The pages in qpdf's order, once the tree is within the bounds above; the bound passed
// otherwise. While listing, qpdf repairs what a reader would (a page without `Type`, one
// listed twice, one written in place), with warnings; it throws on a tree it cannot list (one
// that loops) and on damage it finds while reading the nodes.
Resultado<std::vector<QPDFObjectHandle>> listar_paginas(QPDF& documento);

// The same, each page whole as an independent reader needs it: a dictionary whose content
// streams all decode, within `limite_conteudo` decoded bytes in all (a stream that pages share
// counted once). Otherwise the reason, after "página {n}: " for the first page at fault, with
// qpdf's text where it gives one; the document's warnings are then taken to read it.
Resultado<std::vector<QPDFObjectHandle>> ler_paginas_inteiras(QPDF& documento,
                                                              std::size_t limite_conteudo);

// The attributes a page takes from its nearest ancestor that has them when it has none itself.
inline const std::array<std::string, 4> ATRIBUTOS_HERDAVEIS{"/Resources", "/MediaBox", "/CropBox",
                                                            "/Rotate"};

// `chave` on the page itself or, absent there, on the nearest ancestor through `Parent`
// references; none when the chain ends, or comes back to a node already seen, without it.
// An ancestor that is not a dictionary gives qpdf's type error. A chain longer than
// `limite_niveis` is refused as the tree walk refuses it: each page walks its own chain, so a
// long one shared by many pages would cost their product. qpdf's getAttribute walks the same
// chain but gives a null with a warning for a damaged ancestor, where we owe the reader an
// error.
Resultado<std::optional<QPDFObjectHandle>> atributo_herdado(
    QPDFObjectHandle pagina, const std::string& chave,
    std::size_t limite_niveis = LIMITE_NIVEIS_ARVORE_PAGINAS);

// Each of ATRIBUTOS_HERDAVEIS that the page lacks, set on it from its nearest ancestor, so the
// page reads the same once moved out of its tree. A reference stays a reference; a direct
// value is copied at every depth, so changing the page leaves the ancestor's value alone.
Resultado<void> fixar_atributos_herdados(QPDFObjectHandle pagina);

}  // namespace zavel::pdf
