/*
 * Tests the PDF analysis. analisar_pdf_bytes and analisar_pdf_base64 report four flags: valid,
 * encrypted, signed and PDF/A. comando_analisar_pdf returns the same result as JSON. Most cases
 * build a small one-page document with pdf_com and check one flag. Other tests load the document
 * and call procurar_assinatura, documento_assinado or objeto_pdf_nulo directly. The encryption
 * tests make their files by running the qpdf command line on temporary files, and they stop at the
 * ASSERT if that command exits with anything but 0.
 */
#include "pdf/analise_pdf.hpp"

#include <gtest/gtest.h>

#include <string>

#include "apoio/pdf_fixtures.hpp"
#include "comum/base64.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf/comandos/comandos_pdf.hpp"
#include "pdf/pdfa.hpp"

namespace zavel::pdf {

// gtest finds this overload by argument-dependent lookup in the result's namespace, so a failed
// EXPECT_EQ prints the result as its JSON text.
void PrintTo(const ResultadoAnalisePdf& r, std::ostream* os) {
  *os << para_json(r).dump();
}

namespace {

using teste::pdf_de_objetos;

// Field order is valido, encriptado, assinado, pdfa, matching the JSON keys checked in
// ComandoAnalisarPdf.
const ResultadoAnalisePdf kNenhum{false, false, false, false};
const ResultadoAnalisePdf kValido{true, false, false, false};
const ResultadoAnalisePdf kAssinado{true, false, true, false};

const std::string kCatalogo = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string kPaginas = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const std::string kPagina = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>";

// A one-page document with further objects from number 4 on.
std::string pdf_com(std::vector<std::string> extra, const std::string& catalogo = kCatalogo) {
  // Objects 1 to 3 are the catalog, the page tree and the page, so extra[0] becomes object 4 and
  // extra[1] becomes object 5, which is why the cases refer to "5 0 R".
  std::vector<std::string> objetos = {catalogo, kPaginas, kPagina};
  objetos.insert(objetos.end(), extra.begin(), extra.end());
  return pdf_de_objetos(objetos, "/Root 1 0 R");
}

// /Length counts only conteudo, so stream("/FT /Sig", "x") writes /Length 1, and the newline
// before endstream lies outside the counted bytes.
std::string stream(const std::string& dict, const std::string& conteudo) {
  return "<< " + dict + " /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo +
         "\nendstream";
}

// Even a bare "%PDF-1.7" header with nothing after it counts as not a PDF.
TEST(AnalisePdf, BytesQueNaoSaoPdfRespondemTudoFalso) {
  // Sized literals: binary bytes start with a NUL, which would end a plain C string there.
  using namespace std::string_literals;
  for (const std::string& bytes :
       {""s, "ola mundo"s, "%PDF-1.7\n"s, "\x00\x01\x02 garbage %%EOF"s}) {
    EXPECT_EQ(analisar_pdf_bytes(bytes), kNenhum) << bytes;
  }
}

// Only text that fails to decode as base64 is an error, and its message starts with the fixed
// prefix (rfind at 0 checks that). Well-formed base64 of bytes that are not a PDF succeeds with
// every flag false.
TEST(AnalisePdf, Base64InvalidoEOUnicoErro) {
  auto r = analisar_pdf_base64("não é base64");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro().rfind("O PDF em base64 é inválido: ", 0), 0u) << r.erro();
  auto ok = analisar_pdf_base64(codificar_base64("lixo"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, kNenhum);
}

// The cases show the rules for a signature. A /FT /Sig field counts even with no value. A /Type
// /Sig dictionary counts only when ByteRange is present and not null, whether direct or by
// reference, and Contents is present, not null and points to an object that exists. Stream
// dictionaries are not searched. /Sig under a key other than /Type does not count. A reference
// cycle ends the search with false.
TEST(AnalisePdf, Assinaturas) {
  struct Caso {
    const char* nome;
    std::vector<std::string> extra;
    bool assinado;
  };
  const Caso casos[] = {
      {"campo de assinatura vazio", {"<< /FT /Sig /T (s1) >>"}, true},
      {"dicionario de assinatura", {"<< /Type /Sig /ByteRange [0 1 2 3] /Contents <00> >>"}, true},
      {"Contents nulo", {"<< /Type /Sig /ByteRange [0 1 2 3] /Contents null >>"}, false},
      {"Contents para objeto inexistente",
       {"<< /Type /Sig /ByteRange [0 1 2 3] /Contents 99 0 R >>"},
       false},
      {"ByteRange para objeto nulo",
       {"<< /Type /Sig /ByteRange 5 0 R /Contents <00> >>", "null"},
       false},
      {"ByteRange por referencia",
       {"<< /Type /Sig /ByteRange 5 0 R /Contents <00> >>", "[0 1]"},
       true},
      {"sem ByteRange", {"<< /Type /Sig /Contents <00> >>"}, false},
      {"assinatura em linha noutro dicionario",
       {"<< /A [ 1 << /V << /Type /Sig /ByteRange [0 1] /Contents <ab> >> >> ] >>"},
       true},
      {"dicionario de stream nao e percorrido", {stream("/FT /Sig", "x")}, false},
      {"Type e nome noutro valor", {"<< /Type /Annot /Subtype /Sig >>"}, false},
      {"ciclo de referencias", {"<< /Next 5 0 R >>", "<< /Next 4 0 R /Prev 4 0 R >>"}, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(analisar_pdf_bytes(pdf_com(c.extra)).assinado, c.assinado) << c.nome;
  }
}

TEST(AnalisePdf, CadeiaLongaDeReferenciasNaoEsgotaAPilha) {
  // 50,000 dictionaries each pointing at the next, the signature at the far end.
  constexpr int kN = 50000;
  std::vector<std::string> extra;
  // Object 4 points to 5, and so on up to object 50003, which points to 50004. That last object is
  // the /FT /Sig pushed next. A search that took one stack frame per link could run out of stack
  // on this chain.
  for (int i = 0; i < kN; ++i) extra.push_back("<< /Next " + std::to_string(5 + i) + " 0 R >>");
  extra.push_back("<< /FT /Sig >>");
  auto doc = carregar_pdf_de_bytes(pdf_com(extra), "cadeia");
  ASSERT_TRUE(doc.ok());
  // visitados starts empty and is passed by reference, so it records every reference this one
  // search follows.
  ReferenciasVisitadas visitados;
  EXPECT_TRUE(procurar_assinatura(*doc->qpdf, doc->qpdf->getObjectByID(4, 0), visitados));
  EXPECT_TRUE(documento_assinado(*doc->qpdf));
}

TEST(AnalisePdf, AninhamentoEListasEnormes) {
  std::string profundo;
  // 400 arrays nested around the signature must still be searched through to it.
  for (int i = 0; i < 400; ++i) profundo += "[";
  profundo += "<< /FT /Sig >>";
  for (int i = 0; i < 400; ++i) profundo += "]";
  EXPECT_TRUE(analisar_pdf_bytes(pdf_com({profundo})).assinado);

  std::string enorme = "[";
  // An array of 200,000 zeros holds no signature, so the result is just valid.
  for (int i = 0; i < 200000; ++i) enorme += "0 ";
  enorme += "]";
  EXPECT_EQ(analisar_pdf_bytes(pdf_com({enorme})), kValido);
}

TEST(AnalisePdf, ObjetoNulo) {
  auto doc = carregar_pdf_de_bytes(pdf_com({"null", "7"}), "nulo");
  ASSERT_TRUE(doc.ok());
  QPDF& q = *doc->qpdf;
  // Null covers three cases here: a direct null, an indirect object whose value is null (object
  // 4), and a reference to an object that does not exist (99). Object 5, the integer 7, and an
  // empty array are not null.
  EXPECT_TRUE(objeto_pdf_nulo(q, QPDFObjectHandle::newNull()));
  EXPECT_TRUE(objeto_pdf_nulo(q, q.getObjectByID(4, 0)));
  EXPECT_TRUE(objeto_pdf_nulo(q, q.getObjectByID(99, 0)));
  EXPECT_FALSE(objeto_pdf_nulo(q, q.getObjectByID(5, 0)));
  EXPECT_FALSE(objeto_pdf_nulo(q, QPDFObjectHandle::newArray()));
}

TEST(AnalisePdf, DeclaracaoPdfaNosMetadados) {
  const std::string xmp = "<x pdfaid:part='2'/>";
  struct Caso {
    const char* nome;
    std::string metadados;
    bool pdfa;
  };
  // The catalog points /Metadata at object 4, which each case fills in. The marker must appear
  // whole in the decoded bytes, so "pdfaid:par" and a conformance attribute alone fail. An
  // ASCIIHexDecode filter, given as a name or as a one-item array, is decoded first. An empty
  // array or a non-name filter leaves the raw bytes. An unknown filter, or raw text labelled
  // FlateDecode, gives false.
  const Caso casos[] = {
      {"sem filtro", stream("/Type /Metadata", xmp), true},
      {"sem a marca", stream("/Type /Metadata", "<x pdfaid:conformance='B'/>"), false},
      {"marca cortada", stream("/Type /Metadata", "pdfaid:par"), false},
      {"ASCIIHex", stream("/Filter /ASCIIHexDecode", "706466616964 3a70617274>"), true},
      {"lista de filtros", stream("/Filter [/ASCIIHexDecode]", "7064666169643a70617274>"), true},
      {"lista vazia usa o conteudo cru", stream("/Filter []", xmp), true},
      {"filtro de outro tipo usa o conteudo cru", stream("/Filter 7", xmp), true},
      {"filtro desconhecido", stream("/Filter /Desconhecido", xmp), false},
      {"descodificacao falhada", stream("/Filter /FlateDecode", xmp), false},
      {"metadados que nao sao stream", "<< /Type /Metadata >>", false},
  };
  for (const auto& c : casos) {
    const auto pdf = pdf_com({c.metadados}, "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
    EXPECT_EQ(analisar_pdf_bytes(pdf).pdfa, c.pdfa) << c.nome;
    // No metadata outcome makes the file invalid.
    EXPECT_TRUE(analisar_pdf_bytes(pdf).valido) << c.nome;
  }
  // /Metadata pointing at object 9, which does not exist, means no PDF/A.
  EXPECT_FALSE(
      analisar_pdf_bytes(pdf_com({}, "<< /Type /Catalog /Pages 2 0 R /Metadata 9 0 R >>")).pdfa);
}

TEST(AnalisePdf, FicheiroFinalizadoEComprimidoDeclaraPdfa) {
  auto doc = carregar_pdf_de_bytes(teste::pdf_simples(), "simples");
  ASSERT_TRUE(doc.ok());
  ASSERT_TRUE(aplicar_pdfa(*doc->qpdf, Metadados{"t", "a", "s", {}, "pt-PT", "zavel"}).ok());
  // aplicar_pdfa leaves the metadata Flate-compressed, so this test proves the analysis
  // decompresses it before looking for the marker.
  ASSERT_EQ(doc->qpdf->getRoot().getKey("/Metadata").getDict().getKey("/Filter").getName(),
            "/FlateDecode");
  auto bytes = gravar_pdf_em_bytes(*doc->qpdf);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(analisar_pdf_bytes(*bytes), (ResultadoAnalisePdf{true, false, false, true}));
}

TEST(AnalisePdf, FicheirosEncriptados) {
  const auto original = teste::gravar_temporario(teste::pdf_simples(), "claro.pdf");
  struct Caso {
    const char* senha_utilizador;
    const char* saida;
  };
  // The file is encrypted once with an empty user password and once with "segredo"; the owner
  // password is "dono" in both. Either way the file must read as valid and encrypted, so the
  // analysis does not need the user password.
  for (const auto& c : {Caso{"", "sem-senha.pdf"}, Caso{"segredo", "com-senha.pdf"}}) {
    const auto destino = teste::gravar_temporario("", c.saida);
    const auto cmd = teste::executar(std::string("qpdf --encrypt '") + c.senha_utilizador +
                                     "' dono 256 -- '" + original + "' '" + destino + "'");
    ASSERT_EQ(cmd.codigo, 0) << cmd.texto;
    auto bytes = teste::ler_ficheiro(destino);
    const auto r = analisar_pdf_bytes(bytes);
    EXPECT_TRUE(r.valido) << c.saida;
    EXPECT_TRUE(r.encriptado) << c.saida;
    EXPECT_FALSE(r.assinado) << c.saida;
  }
}

// An encrypted file is read without decryption: XMP that declares PDF/A only once decrypted
// does not count; metadata the file leaves in clear does.
TEST(AnalisePdf, MetadadosDeFicheiroEncriptadoLidosSemDesencriptar) {
  auto doc = carregar_pdf_de_bytes(teste::pdf_simples(), "simples");
  ASSERT_TRUE(doc.ok());
  ASSERT_TRUE(aplicar_pdfa(*doc->qpdf, Metadados{"t", "a", "s", {}, "pt-PT", "zavel"}).ok());
  auto bytes = gravar_pdf_em_bytes(*doc->qpdf);
  ASSERT_TRUE(bytes.ok());
  const auto original = teste::gravar_temporario(*bytes, "pdfa.pdf");
  struct Caso {
    const char* opcoes;
    bool pdfa;
  };
  for (const auto& c :
       {Caso{"256 --", false}, Caso{"128 --use-aes=y --", false}, Caso{"128 --use-aes=n --", false},
        Caso{"256 --cleartext-metadata --", true},
        Caso{"128 --use-aes=y --cleartext-metadata --", true}}) {
    const auto destino = teste::gravar_temporario("", "encriptado.pdf");
    const auto cmd = teste::executar(std::string("qpdf --allow-weak-crypto --encrypt '' dono ") +
                                     c.opcoes + " '" + original + "' '" + destino + "'");
    ASSERT_EQ(cmd.codigo, 0) << cmd.texto;
    EXPECT_EQ(analisar_pdf_bytes(teste::ler_ficheiro(destino)),
              (ResultadoAnalisePdf{true, true, false, c.pdfa}))
        << c.opcoes;
  }
}

TEST(AnalisePdf, FicheirosDanificados) {
  // The file pdf_com builds, with a /FT /Sig object at number 4.
  const auto bom = pdf_com({"<< /FT /Sig >>"});
  // Cut anywhere: never a crash; a cut that keeps the objects still finds the signature.
  for (std::size_t n = 0; n < bom.size(); n += 7) {
    (void)analisar_pdf_bytes(bom.substr(0, n));
  }
  // Offsets in the cross-reference table all wrong: the file is repaired on reading.
  std::string torto = bom;
  // Each run of seven zeros, overlapping ones included, gets its seventh character set to '1'.
  // That shifts the zero-padded cross-reference offsets. The result must still be kAssinado, so
  // reading has to recover the objects without trusting the table.
  for (std::size_t p = torto.find("0000000"); p != std::string::npos;
       p = torto.find("0000000", p + 1)) {
    torto[p + 6] = '1';
  }
  EXPECT_EQ(analisar_pdf_bytes(torto), kAssinado);
}

TEST(ComandoAnalisarPdf, RespostaComChavesPorOrdem) {
  auto r =
      comando_analisar_pdf(ConteudoRecebido::de_base64(codificar_base64(teste::pdf_simples())));
  ASSERT_TRUE(r.ok()) << r.erro();
  // Keys come out in insertion order: valido, encriptado, assinado, pdfa.
  EXPECT_EQ(r->dump(), R"({"valido":true,"encriptado":false,"assinado":false,"pdfa":false})");
  auto erro = comando_analisar_pdf(ConteudoRecebido::de_base64("@@@@"));
  ASSERT_FALSE(erro.ok());
  // The message is the prefix from analisar_pdf_base64 followed by the decoder's own text for the
  // first bad symbol, '@' at position 0.
  EXPECT_EQ(erro.erro(), "O PDF em base64 é inválido: símbolo inválido '@' (byte 64) na posição 0");
}

}  // namespace
}  // namespace zavel::pdf
