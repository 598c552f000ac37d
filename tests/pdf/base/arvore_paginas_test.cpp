/*
 * Tests page-tree helpers. atributo_herdado looks up a key on a page and then up its /Parent
 * chain. ler_paginas_inteiras reads every page's content under a limit on decoded bytes, and
 * limite_conteudo_paginas derives that limit from the file size. fixar_atributos_herdados writes
 * inherited values onto the page itself. Each test builds its document with carregar from object
 * texts, numbered from 1 with the catalog first.
 */
#include "pdf/base/arvore_paginas.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "apoio/pdf_fixtures.hpp"
#include "pdf/base/documento_pdf.hpp"

namespace zavel::pdf {
namespace {

const std::string kCatalogo = "<< /Type /Catalog /Pages 2 0 R >>";

DocumentoPdf carregar(const std::vector<std::string>& objetos) {
  // Objects are numbered from 1 in list order, and the trailer's /Root is object 1.
  auto doc = carregar_pdf_de_bytes(teste::pdf_de_objetos(objetos, "/Root 1 0 R"), "arvore");
  EXPECT_TRUE(doc.ok()) << doc.erro();
  return std::move(doc).valor();
}

// A non-empty erro means the call must fail with exactly that text; otherwise esperado is compared
// with the found value's unparse().
struct CasoHerdado {
  const char* nome;
  std::vector<std::string> objetos;  // the page under test is object 3
  std::string chave;
  std::string esperado;  // the value's unparsed text, "" for none
  std::string erro;
};

TEST(AtributoHerdado, PaginaDepoisDoAntepassadoMaisProximo) {
  // Lookup takes the page's own value first, then the nearest ancestor's. The walk ends with no
  // value when the chain ends, when Parent is a direct dictionary, or when a node repeats. A loop
  // from 2 to 4 and back to 2, or a page that is its own parent, both end this way. An ancestor
  // that is not a dictionary, or a reference to nothing, is an error carrying QPDF's message.
  const std::vector<CasoHerdado> casos = {
      {"own value wins",
       {kCatalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate 90 >>",
        "<< /Type /Page /Parent 2 0 R /Rotate 180 >>"},
       "/Rotate",
       "180",
       ""},
      {"nearest ancestor wins",
       {kCatalogo, "<< /Type /Pages /Kids [4 0 R] /Count 1 /Rotate 90 >>",
        "<< /Type /Page /Parent 4 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 /Rotate 270 >>"},
       "/Rotate",
       "270",
       ""},
      {"grandparent",
       {kCatalogo, "<< /Type /Pages /Kids [4 0 R] /Count 1 /MediaBox [0 0 10 20] >>",
        "<< /Type /Page /Parent 4 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>"},
       "/MediaBox",
       "[ 0 0 10 20 ]",
       ""},
      {"chain ends without one",
       {kCatalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R >>"},
       "/CropBox",
       "",
       ""},
      {"a direct Parent is no tree node",
       {kCatalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent << /Rotate 90 >> >>"},
       "/Rotate",
       "",
       ""},
      {"a loop ends the walk",
       {kCatalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 4 0 R >>",
        "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Pages /Parent 2 0 R >>"},
       "/MediaBox",
       "",
       ""},
      {"the page as its own parent",
       {kCatalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 3 0 R >>"},
       "/MediaBox",
       "",
       ""},
      {"an ancestor that is not a dictionary",
       {kCatalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 4 0 R >>",
        "[1 2]"},
       "/MediaBox",
       "",
       "operation for dictionary attempted on object of type array"},
      {"a reference to nothing as ancestor",
       {kCatalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 40 0 R >>"},
       "/MediaBox",
       "",
       "operation for dictionary attempted on object of type null"},
  };
  for (const auto& c : casos) {
    auto doc = carregar(c.objetos);
    auto r = atributo_herdado(doc.qpdf->getObjectByID(3, 0), c.chave);
    if (!c.erro.empty()) {
      ASSERT_FALSE(r.ok()) << c.nome;
      EXPECT_EQ(r.erro(), c.erro) << c.nome;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.nome << ": " << r.erro();
    // *r is an optional handle, and empty maps to "" so both outcomes compare as text.
    EXPECT_EQ(*r ? (*r)->unparse() : "", c.esperado) << c.nome;
  }
}

TEST(AtributoHerdado, CadeiaDePaisLongaDemaisERecusada) {
  // Pages named by a chain of Parent references longer than any real tree: the walk stops at
  // the level bound instead of costing each page the whole chain.
  const std::size_t niveis = 40;
  std::vector<std::string> objetos{kCatalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 4 0 R >>"};
  // Object k points to k+1 for k from 4 to 43, and object 44 holds /Rotate 90.
  for (std::size_t k = 4; k < 4 + niveis; ++k) {
    objetos.push_back("<< /Type /Pages /Parent " + std::to_string(k + 1) + " 0 R >>");
  }
  objetos.push_back("<< /Type /Pages /Rotate 90 >>");
  auto doc = carregar(objetos);
  auto pagina = doc.qpdf->getObjectByID(3, 0);
  // The page's ancestors are objects 4 to 44, which is 41 nodes. A bound of niveis + 1 = 41
  // reaches /Rotate on object 44. A bound of 40 stops one node short and returns the level error.
  auto longe = atributo_herdado(pagina, "/Rotate", niveis + 1);
  ASSERT_TRUE(longe.ok()) << longe.erro();
  ASSERT_TRUE(*longe);
  EXPECT_EQ((*longe)->getIntValue(), 90);
  auto curto = atributo_herdado(pagina, "/Rotate", niveis);
  ASSERT_FALSE(curto.ok());
  EXPECT_EQ(curto.erro(), "árvore de páginas com mais de " + std::to_string(niveis) + " níveis");
}

TEST(LerPaginasInteiras, ConteudoPartilhadoContaUmaVezEOLimiteRecusa) {
  // Pages 3 and 4 draw one stream, page 5 another, each of 16 decoded bytes.
  const std::string stream = "<< /Length 16 >>\nstream\n0 0 m 10 10 l S\n\nendstream";
  const std::string pagina = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents ";
  auto doc =
      carregar({kCatalogo, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                pagina + "6 0 R >>", pagina + "6 0 R >>", pagina + "7 0 R >>", stream, stream});
  // Pages 3 and 4 share object 6 and page 5 uses object 7. Counting the shared stream once gives
  // 16 + 16 = 32, which fits a limit of 32.
  auto inteiras = ler_paginas_inteiras(*doc.qpdf, 32);
  ASSERT_TRUE(inteiras.ok()) << inteiras.erro();
  EXPECT_EQ(inteiras->size(), 3u);
  auto demais = ler_paginas_inteiras(*doc.qpdf, 31);
  ASSERT_FALSE(demais.ok());
  // With a limit of 31 the total first exceeds it on the third page (16 + 16 = 32), so the page
  // number in the message is the page's 1-based position, not its object number.
  EXPECT_EQ(demais.erro(), "página 3: conteúdo das páginas com mais de 31 bytes descodificados");

  // The limit grows with the file, from a floor, and never wraps round.
  EXPECT_EQ(limite_conteudo_paginas(2000), LIMITE_MINIMO_CONTEUDO_PAGINAS);
  EXPECT_EQ(limite_conteudo_paginas(std::size_t{4} << 20),
            CONTEUDO_POR_BYTE_FICHEIRO * (std::size_t{4} << 20));
  EXPECT_EQ(limite_conteudo_paginas(std::numeric_limits<std::size_t>::max() / 2),
            std::numeric_limits<std::size_t>::max());
}

TEST(FixarAtributosHerdados, ReferenciasFicamEValoresDiretosSaoCopiados) {
  // The parent gives Rotate 90, a direct MediaBox, a direct Resources whose /F1 is a reference to
  // 5, and /CropBox as a reference to 6. Page 4 has its own /Rotate 0.
  auto doc =
      carregar({kCatalogo,
                "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Rotate 90 "
                "/MediaBox [0 0 400 600] /Resources << /Font << /F1 5 0 R >> >> "
                "/CropBox 6 0 R >>",
                "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R /Rotate 0 >>",
                "<< /Type /Font >>", "[0 0 300 500]"});
  QPDF& q = *doc.qpdf;
  auto pagina = q.getObjectByID(3, 0);
  ASSERT_TRUE(fixar_atributos_herdados(pagina).ok());
  EXPECT_EQ(pagina.getKey("/Rotate").getIntValue(), 90);
  EXPECT_EQ(pagina.getKey("/MediaBox").unparse(), "[ 0 0 400 600 ]");
  // References are kept as references: the page's CropBox and F1 still point at objects 6 and 5.
  EXPECT_EQ(pagina.getKey("/CropBox").getObjGen(), QPDFObjGen(6, 0));
  EXPECT_EQ(pagina.getKey("/Resources").getKey("/Font").getKey("/F1").getObjGen(),
            QPDFObjGen(5, 0));

  // The page's copy is its own down to nested dictionaries.
  pagina.getKey("/Resources").getKey("/Font").replaceKey("/F2", QPDFObjectHandle::newInteger(2));
  // Editing the page's copies must leave the parent untouched, which proves direct values were
  // deep-copied rather than shared.
  pagina.getKey("/MediaBox").setArrayItem(2, QPDFObjectHandle::newInteger(1));
  auto pai = q.getObjectByID(2, 0);
  EXPECT_FALSE(pai.getKey("/Resources").getKey("/Font").hasKey("/F2"));
  EXPECT_EQ(pai.getKey("/MediaBox").unparse(), "[ 0 0 400 600 ]");

  // A page's own value is kept.
  auto outra = q.getObjectByID(4, 0);
  ASSERT_TRUE(fixar_atributos_herdados(outra).ok());
  // A value the page already has is not replaced by the inherited 90.
  EXPECT_EQ(outra.getKey("/Rotate").getIntValue(), 0);
}

}  // namespace
}  // namespace zavel::pdf
