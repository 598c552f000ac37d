#pragma once

// Small PDFs built in the tests, and the independent command-line readers that check them.

#include <string>
#include <vector>

#include "apoio/ficheiros_teste.hpp"
#include "pdf/base/pdf_de_objetos.hpp"

namespace zavel::teste {

using pdf::pdf_de_objetos;

// A valid document with `paginas` empty A4 pages.
std::string pdf_simples(int paginas = 1);

// The same declaring PDF 2.0: the header and the catalog's `Version`.
std::string pdf_versao_2_0(int paginas = 1);

// A one-page document whose page carries its own XMP packet using a property (tst:nota) that
// only the document's packet declares, in an extension schema written in RDF's structure
// form `forma` ("parseType", or "descricao": nested rdf:Description with attributes and a
// value type of its own).
std::string pdf_metadados_pagina_com_extensao(const std::string& forma);

// A one-page document with a CMYK PDF/A output intent whose page draws in DeviceRGB but blends
// in DeviceCMYK: its transparency group's `CS`.
std::string pdf_grupo_transparencia_cmyk();

// A three-page document that draws in DeviceCMYK wherever a page can: page 1, which fills and
// strokes in it, has no resources at all; page 2 inherits its resources from an inner
// page-tree node and draws a form that has resources of its own and blends in DeviceCMYK;
// page 3 draws in grey through a soft mask whose group is drawn in DeviceCMYK, and has two
// annotations whose appearances fill in DeviceCMYK, one with resources of its own and one
// without. With `intencao_cmyk`, a CMYK PDF/A output intent (the same profile as
// pdf_grupo_transparencia_cmyk); without, no output intent at all.
std::string pdf_cmyk_em_paginas_formas_e_anotacoes(bool intencao_cmyk);

// A one-page document with the same CMYK PDF/A output intent whose page draws in DeviceCMYK
// only through a tiling pattern.
std::string pdf_padrao_ladrilho_cmyk();

// The CMYK profile of those documents' output intent.
std::string perfil_cmyk_de_teste();

// Writes bytes to a new file under the test's temporary folder and returns its path.
std::string gravar_temporario(const std::string& bytes, const std::string& nome);

// The value of one "Campo:   valor" line of pdfinfo's output, without the padding.
std::string campo_pdfinfo(const std::string& saida, const std::string& campo);

}  // namespace zavel::teste
