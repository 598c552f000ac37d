/*
 * Tests PDF writing and the helpers it relies on. They check that a line break precedes every
 * endstream and that trailer identifiers of any length survive both in-memory and direct-to-file
 * writing. They also check that a damaged file whose rebuilt trailer lacks /Size can be re-saved,
 * and how text strings are encoded as PDF bytes. Further tests compare the reused deflate state
 * with compress2 and check the number that new objects receive.
 */
#include "pdf/gravar_pdf.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "apoio/pdf_fixtures.hpp"
#include "pdf/documento_pdf.hpp"
#include "pdf/objetos_novos.hpp"
#include "pdf/texto_pdf.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::pdf {
namespace {

TEST(GravarPdf, QuebraDeLinhaAntesDeEndstreamEStreamsComoEstaoEmMemoria) {
  auto doc = carregar_pdf_de_bytes(teste::pdf_simples(), "simples");
  ASSERT_TRUE(doc.ok());
  QPDF& q = *doc->qpdf;
  // An uncompressed stream without a final line break stays uncompressed.
  auto s = adicionar_stream(q, QPDFObjectHandle::newDictionary(), "BT ET");
  ASSERT_TRUE(s.ok());
  q.getRoot().replaceKey("/Teste", *s);
  auto bytes = gravar_pdf_em_bytes(q);
  ASSERT_TRUE(bytes.ok());
  EXPECT_NE(bytes->find("stream\nBT ET\nendstream"), std::string::npos);
  // Every endstream in the output is checked, not only the new stream's; searching from p + 1
  // moves past each hit, and p - 1 is valid because the file never starts with that keyword.
  for (auto p = bytes->find("endstream"); p != std::string::npos;
       p = bytes->find("endstream", p + 1)) {
    EXPECT_TRUE((*bytes)[p - 1] == '\n' || (*bytes)[p - 1] == '\r') << p;
  }
}

TEST(GravarPdf, IdentificadoresDeQualquerComprimentoVoltamDoFicheiro) {
  // The three pairs are 32 ASCII bytes, 16 bytes of non-ASCII values, and short strings of unequal
  // length, all of which must come back unchanged.
  for (const auto& [primeiro, segundo] :
       {std::pair<std::string, std::string>{"ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB",
                                            "JIHGFEDCBAJIHGFEDCBAJIHGFEDCBAJI"},
        {std::string(16, '\x01'), std::string(16, '\xfe')},
        {"curto", "x"}}) {
    auto doc = carregar_pdf_de_bytes(teste::pdf_simples(2), "ids");
    ASSERT_TRUE(doc.ok());
    doc->qpdf->getTrailer().replaceKey(
        "/ID", QPDFObjectHandle::newArray(
                   {QPDFObjectHandle::newString(primeiro), QPDFObjectHandle::newString(segundo)}));
    auto bytes = gravar_pdf_em_bytes(*doc->qpdf);
    ASSERT_TRUE(bytes.ok());
    const auto caminho = teste::gravar_temporario(*bytes, "ids.pdf");
    // segundo.size() tells the cases apart in failure messages.
    EXPECT_EQ(teste::problemas_qpdf(caminho), "") << segundo.size();
    auto relido = carregar_pdf_de_bytes(*bytes, "relido");
    ASSERT_TRUE(relido.ok());
    auto id = relido->qpdf->getTrailer().getKey("/ID");
    EXPECT_EQ(id.getArrayItem(0).getStringValue(), primeiro);
    EXPECT_EQ(id.getArrayItem(1).getStringValue(), segundo);
    EXPECT_EQ(relido->qpdf->getAllPages().size(), 2u);

    // Written straight into a file, the bytes are the same, identifier included.
    teste::PastaTemporaria pasta;
    auto ficheiro = platform::criar_ficheiro_exclusivo(pasta / "direto.pdf");
    ASSERT_TRUE(ficheiro.ok());
    auto gravado = gravar_pdf_em_ficheiro(*doc->qpdf, *ficheiro);
    ASSERT_TRUE(gravado.ok()) << gravado.erro();
    // The file on disk must equal the in-memory output byte for byte, so both paths write the same
    // identifier.
    EXPECT_TRUE(teste::ler_ficheiro(pasta / "direto.pdf") == *bytes) << segundo.size();
  }
}

TEST(GravarPdf, TrailerSemSizeDeUmFicheiroDanificadoAindaSeRele) {
  // No cross-reference table where startxref points: qpdf rebuilds the trailer from the last
  // "trailer" it finds, which has no Size.
  std::string pdf = teste::pdf_simples();
  // rfind picks the last trailer keyword, and everything from it to the end is replaced; the new
  // trailer keeps /Root so the catalog is still found after recovery.
  const auto trailer = pdf.rfind("trailer");
  pdf.replace(trailer, pdf.size() - trailer, "trailer << /Root 1 0 R >>\nstartxref\n9\n%%EOF\n");
  auto doc = carregar_pdf_de_bytes(pdf, "sem_size");
  ASSERT_TRUE(doc.ok()) << doc.erro();
  auto bytes = gravar_pdf_em_bytes(*doc->qpdf);
  ASSERT_TRUE(bytes.ok()) << bytes.erro();
  // The re-saved bytes must load again and pass qpdf's own check, so the writer has to supply the
  // missing Size.
  EXPECT_TRUE(carregar_pdf_de_bytes(*bytes, "regravado").ok());
  teste::PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "regravado.pdf", *bytes);
  EXPECT_EQ(teste::problemas_qpdf(pasta / "regravado.pdf"), "");
}

TEST(GravarPdf, TextoPdfAsciiOuUtf16) {
  // ASCII and the empty string pass through unchanged; anything else becomes UTF-16BE after the FE
  // FF mark, so é (U+00E9) gives 00 E9.
  EXPECT_EQ(bytes_texto_pdf("abc"), "abc");
  EXPECT_EQ(bytes_texto_pdf(""), "");
  EXPECT_EQ(bytes_texto_pdf("é"), std::string("\xFE\xFF\x00\xE9", 4));
  EXPECT_EQ(bytes_texto_pdf("€"), std::string("\xFE\xFF\x20\xAC", 4));
  // U+1F600 minus 0x10000 is 0xF600; D800 + (0xF600 >> 10) gives D83D, and DC00 + (0xF600 & 0x3FF)
  // gives DE00, a surrogate pair.
  EXPECT_EQ(bytes_texto_pdf("😀"), std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6));
}

// The deflate state kept between calls gives what a fresh compress2 gives, whatever came
// before it.
TEST(DeflateZlib, MesmosBytesQueCompress2) {
  // The fixed seed 5 makes the 70000 bytes of noise the same on every run.
  std::mt19937 aleatorio(5);
  std::string ruido(70000, '\0');
  for (auto& c : ruido) c = static_cast<char>(aleatorio());
  // An empty input is placed both first and last, and a 300-byte prefix follows other inputs, so a
  // state left over from earlier calls would show up as different bytes.
  const std::string casos[] = {
      "", "q\n", std::string(5000, 'a'), ruido, "BT /F1 10 Tf (x) Tj ET", ruido.substr(0, 300), ""};
  for (const auto& dados : casos) {
    // compressBound sizes the buffer for the worst case, and resize then trims it to the length
    // compress2 reports.
    uLongf tamanho = compressBound(static_cast<uLong>(dados.size()));
    std::string esperado(tamanho, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(esperado.data()), &tamanho,
                        reinterpret_cast<const Bytef*>(dados.data()),
                        static_cast<uLong>(dados.size()), Z_DEFAULT_COMPRESSION),
              Z_OK);
    esperado.resize(tamanho);
    auto obtido = deflate_zlib(dados);
    ASSERT_TRUE(obtido.ok()) << obtido.erro();
    EXPECT_TRUE(*obtido == esperado) << dados.size();
  }
}

TEST(GravarPdf, NovoObjetoFicaComOMaiorNumeroMaisUm) {
  // Objects are numbered 1 to 3 from the list, so the highest is 3.
  auto doc = carregar_pdf_de_bytes(
      teste::pdf_de_objetos({"<< /Type /Catalog >>", "1", "2"}, "/Root 1 0 R"), "tres");
  ASSERT_TRUE(doc.ok());
  auto novo = adicionar_objeto(*doc->qpdf, QPDFObjectHandle::newInteger(9));
  // The new object takes 3 + 1 = 4 with generation 0.
  EXPECT_EQ(novo.getObjGen(), QPDFObjGen(4, 0));
}

}  // namespace
}  // namespace zavel::pdf
