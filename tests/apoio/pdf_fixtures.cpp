/*
 * Builds small test PDFs as strings, each as a list of object bodies handed to pdf_de_objetos. The
 * object numbers these builders use are the list position plus one, so each "N 0 R" in the
 * literals names the N-th element. It also writes bytes into one scratch folder per process, and
 * reads a field from pdfinfo's output.
 */
#include "apoio/pdf_fixtures.hpp"

#include <filesystem>
#include <fstream>

#include "apoio/ficheiros_teste.hpp"

namespace zavel::teste {

namespace {

// The catalog is object 1 and the page tree object 2, filled in only after the pages are numbered
// from 3 on; with 2 pages it gets Kids [3 0 R 4 0 R ] and Count 2.
std::string pdf_de_paginas(int paginas, const std::string& catalogo) {
  std::vector<std::string> objetos = {catalogo, ""};
  std::string kids;
  for (int i = 0; i < paginas; ++i) {
    const int numero = static_cast<int>(objetos.size()) + 1;
    objetos.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] >>");
    kids += std::to_string(numero) + " 0 R ";
  }
  objetos[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(paginas) + " >>";
  return pdf_de_objetos(objetos, "/Root 1 0 R");
}

// Length counts only the data bytes, not the newlines placed around them.
std::string stream(const std::string& dicionario, const std::string& dados) {
  return "<< " + dicionario + " /Length " + std::to_string(dados.size()) + " >>\nstream\n" + dados +
         "\nendstream";
}

std::string pacote(const std::string& descricoes) {
  return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>" +
         descricoes + "</rdf:RDF></x:xmpmeta>\n<?xpacket end='w'?>";
}

}  // namespace

std::string pdf_simples(int paginas) {
  return pdf_de_paginas(paginas, "<< /Type /Catalog /Pages 2 0 R >>");
}

std::string pdf_versao_2_0(int paginas) {
  auto pdf = pdf_de_paginas(paginas, "<< /Type /Catalog /Pages 2 0 R /Version /2.0 >>");
  // The first eight bytes are overwritten with the 2.0 header, so the header and the catalog's
  // Version agree.
  return pdf.replace(0, 8, "%PDF-2.0");
}

std::string pdf_metadados_pagina_com_extensao(const std::string& forma) {
  const std::string espacos =
      " xmlns:pdfaExtension='http://www.aiim.org/pdfa/ns/extension/'"
      " xmlns:pdfaSchema='http://www.aiim.org/pdfa/ns/schema#'"
      " xmlns:pdfaProperty='http://www.aiim.org/pdfa/ns/property#'"
      " xmlns:pdfaType='http://www.aiim.org/pdfa/ns/type#'"
      " xmlns:pdfaField='http://www.aiim.org/pdfa/ns/field#'";
  std::string esquema;
  // In the parseType form the property is plain Text. The other form gives it the value type Nota,
  // which the schema must declare itself under valueType, with its field texto.
  if (forma == "parseType") {
    esquema =
        "<rdf:li rdf:parseType='Resource'><pdfaSchema:schema>Teste &amp; notas</pdfaSchema:schema>"
        "<pdfaSchema:namespaceURI>http://ns.exemplo.pt/teste/</pdfaSchema:namespaceURI>"
        "<pdfaSchema:prefix>tst</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq>"
        "<rdf:li rdf:parseType='Resource'><pdfaProperty:name>nota</pdfaProperty:name>"
        "<pdfaProperty:valueType>Text</pdfaProperty:valueType>"
        "<pdfaProperty:category>external</pdfaProperty:category>"
        "<pdfaProperty:description>Uma nota</pdfaProperty:description></rdf:li>"
        "</rdf:Seq></pdfaSchema:property></rdf:li>";
  } else {
    esquema =
        "<rdf:li><rdf:Description pdfaSchema:schema='Teste' "
        "pdfaSchema:namespaceURI='http://ns.exemplo.pt/teste/' pdfaSchema:prefix='tst'>"
        "<pdfaSchema:property><rdf:Seq><rdf:li><rdf:Description pdfaProperty:name='nota' "
        "pdfaProperty:valueType='Nota' pdfaProperty:category='internal' "
        "pdfaProperty:description='Uma nota'/></rdf:li></rdf:Seq></pdfaSchema:property>"
        "<pdfaSchema:valueType><rdf:Seq><rdf:li rdf:parseType='Resource'>"
        "<pdfaType:type>Nota</pdfaType:type>"
        "<pdfaType:namespaceURI>http://ns.exemplo.pt/teste/nota/</pdfaType:namespaceURI>"
        "<pdfaType:prefix>tstn</pdfaType:prefix><pdfaType:description>Nota</pdfaType:description>"
        "<pdfaType:field><rdf:Seq><rdf:li rdf:parseType='Resource'>"
        "<pdfaField:name>texto</pdfaField:name><pdfaField:valueType>Text</pdfaField:valueType>"
        "<pdfaField:description>O texto</pdfaField:description></rdf:li></rdf:Seq>"
        "</pdfaType:field></rdf:li></rdf:Seq></pdfaSchema:valueType>"
        "</rdf:Description></rdf:li>";
  }
  const std::string documento =
      pacote("<rdf:Description rdf:about=''" + espacos + "><pdfaExtension:schemas><rdf:Bag>" +
             esquema + "</rdf:Bag></pdfaExtension:schemas></rdf:Description>");
  // The page's value matches its form's declaration: plain text, or a Nota structure holding
  // tstn:texto in its own namespace.
  const std::string valor = forma == "parseType" ? "<tst:nota>Revista</tst:nota>"
                                                 : "<tst:nota rdf:parseType='Resource' "
                                                   "xmlns:tstn='http://ns.exemplo.pt/teste/nota/'>"
                                                   "<tstn:texto>Revista</tstn:texto></tst:nota>";
  const std::string da_pagina =
      pacote("<rdf:Description rdf:about='' xmlns:tst='http://ns.exemplo.pt/teste/'>" + valor +
             "</rdf:Description>");
  // The catalog's metadata (object 4) declares the schema, and the page's (object 5) only uses it,
  // so the page packet depends on the document packet.
  return pdf_de_objetos(
      {"<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Metadata 5 0 R >>",
       stream("/Type /Metadata /Subtype /XML", documento),
       stream("/Type /Metadata /Subtype /XML", da_pagina)},
      "/Root 1 0 R");
}

std::string perfil_cmyk_de_teste() {
  // The profile is read from a fixed system file, so tests that use it need that file present.
  return ler_ficheiro("/usr/share/color/icc/ghostscript/default_cmyk.icc");
}

std::string pdf_grupo_transparencia_cmyk() {
  const std::string perfil = perfil_cmyk_de_teste();
  // Object 5 is the four-component profile the output intent points at. The page fills with rg, an
  // RGB operator, while its group's CS is DeviceCMYK.
  return pdf_de_objetos(
      {"<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 "
       "/OutputConditionIdentifier (FOGRA39) /DestOutputProfile 5 0 R >>] >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << >> "
       "/Contents 4 0 R /Group << /Type /Group /S /Transparency /CS /DeviceCMYK >> >>",
       stream("", "1 0 0 rg 10 10 50 50 re f"), stream("/N 4", perfil)},
      "/Root 1 0 R");
}

std::string pdf_cmyk_em_paginas_formas_e_anotacoes(bool intencao_cmyk) {
  const std::string intencao =
      intencao_cmyk ? " /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 "
                      "/OutputConditionIdentifier (FOGRA39) /DestOutputProfile 11 0 R >>]"
                    : "";
  const std::string pagina = "/Type /Page /MediaBox [0 0 200 200] ";
  // F 4 sets the annotation's Print flag; each appearance is the form object with the given
  // number.
  auto anotacao = [](const std::string& retangulo, int aparencia) {
    return "<< /Type /Annot /Subtype /Square /Rect " + retangulo +
           " /F 4 /Contents (Nota) /AP << /N " + std::to_string(aparencia) + " 0 R >> >> ";
  };
  // Objects: 1 catalog, 2 root node, 3 page 1, 4 inner node, 5 page 2, 6 and 9 and 10 contents, 7
  // page 3, 8 form Fm, 11 profile, 12 and 13 appearances, 14 soft-mask group. Count 3 is page 3
  // plus node 4's two pages.
  return pdf_de_objetos(
      {"<< /Type /Catalog /Pages 2 0 R" + intencao + " >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
       "<< " + pagina + "/Parent 2 0 R /Contents 6 0 R >>",
       "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 7 0 R] /Count 2 "
       "/Resources << /XObject << /Fm 8 0 R >> >> >>",
       "<< " + pagina + "/Parent 4 0 R /Contents 9 0 R >>",
       stream("", "0 0 0 1 k 0 0 100 100 re f 0.7 0 0.3 0 K 8 w 110 110 80 80 re S"),
       "<< " + pagina +
           "/Parent 4 0 R /Resources << /ExtGState << /G0 << /Type /ExtGState /SMask << "
           "/Type /Mask /S /Luminosity /G 14 0 R >> >> >> >> /Contents 10 0 R /Annots [" +
           anotacao("[20 20 180 180]", 12) + anotacao("[60 60 140 140]", 13) + "] >>",
       stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << >> "
              "/Group << /Type /Group /S /Transparency /CS /DeviceCMYK >>",
              "0 0 0 1 k 100 0 100 200 re f"),
       stream("", "0.2 0.5 0 0 k 0 0 100 200 re f /Fm Do"),
       stream("", "/G0 gs 0.5 G 8 w 10 10 180 180 re S"), stream("/N 4", perfil_cmyk_de_teste()),
       stream("/Type /XObject /Subtype /Form /BBox [20 20 180 180] /Resources << >>",
              "0 1 0 0 k 40 40 120 120 re f"),
       stream("/Type /XObject /Subtype /Form /BBox [60 60 140 140]",
              "0.3 0.6 0.9 0.1 k 70 70 60 60 re f"),
       stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << >> "
              "/Group << /Type /Group /S /Transparency /CS /DeviceCMYK >>",
              "0 0 0 0.4 k 0 0 200 100 re f")},
      "/Root 1 0 R");
}

std::string pdf_padrao_ladrilho_cmyk() {
  // Object 4 is the pattern, 5 the profile, 6 the content; the only CMYK operator is inside the
  // pattern cell, painted through /Pattern cs and scn.
  return pdf_de_objetos(
      {"<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 "
       "/OutputConditionIdentifier (FOGRA39) /DestOutputProfile 5 0 R >>] >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
       "/Resources << /Pattern << /P0 4 0 R >> >> /Contents 6 0 R >>",
       stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
              "/Resources << >>",
              "0.9 0.2 0 0 k 0 0 5 5 re f"),
       stream("/N 4", perfil_cmyk_de_teste()),
       stream("", "/Pattern cs /P0 scn 20 20 160 160 re f")},
      "/Root 1 0 R");
}

namespace {

// One folder per test process, removed when the process ends.
const std::filesystem::path& pasta_temporaria() {
  // The static is built on first use and destroyed at process exit, taking the folder and every
  // file written there with it.
  static const PastaTemporaria pasta;
  return pasta.caminho();
}

}  // namespace

std::string gravar_temporario(const std::string& bytes, const std::string& nome) {
  const auto& pasta = pasta_temporaria();
  const auto caminho = (pasta / nome).string();
  // The stream is a temporary, so the file is closed before the path is returned; a second write
  // with the same name replaces the first.
  std::ofstream(caminho, std::ios::binary) << bytes;
  return caminho;
}

// Scans line by line for one starting with "campo:". "Pages:     3" with campo Pages gives "3". A
// missing field gives an empty string.
std::string campo_pdfinfo(const std::string& saida, const std::string& campo) {
  const std::string chave = campo + ":";
  std::size_t p = 0;
  while (p < saida.size()) {
    // A last line without a newline ends at the text's end, since find returns npos there.
    const auto fim = std::min(saida.find('\n', p), saida.size());
    if (saida.compare(p, chave.size(), chave) == 0) {
      auto valor = saida.substr(p + chave.size(), fim - p - chave.size());
      valor.erase(0, valor.find_first_not_of(' '));
      return valor;
    }
    p = fim + 1;
  }
  return "";
}

}  // namespace zavel::teste
