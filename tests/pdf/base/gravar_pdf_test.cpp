#include "pdf/base/gravar_pdf.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>

#include "apoio/pdf_fixtures.hpp"
#include "apoio/verificador_pdfa.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/fim_streams.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/texto_pdf.hpp"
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
  for (auto p = bytes->find("endstream"); p != std::string::npos;
       p = bytes->find("endstream", p + 1)) {
    EXPECT_TRUE((*bytes)[p - 1] == '\n' || (*bytes)[p - 1] == '\r') << p;
  }
}

TEST(GravarPdf, IdentificadoresDeQualquerComprimentoVoltamDoFicheiro) {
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
    EXPECT_TRUE(teste::ler_ficheiro(pasta / "direto.pdf") == *bytes) << segundo.size();

    // So with the version forced, and a success is no failure of the file.
    auto versao = gravar_pdf_em_bytes(*doc->qpdf, "1.7");
    ASSERT_TRUE(versao.ok());
    auto ficheiro_versao = platform::criar_ficheiro_exclusivo(pasta / "versao.pdf");
    ASSERT_TRUE(ficheiro_versao.ok());
    bool do_ficheiro = true;
    ASSERT_TRUE(gravar_pdf_em_ficheiro(*doc->qpdf, *ficheiro_versao, "1.7", &do_ficheiro).ok());
    EXPECT_FALSE(do_ficheiro);
    EXPECT_TRUE(teste::ler_ficheiro(pasta / "versao.pdf") == *versao) << segundo.size();
  }
}

int disco_cheio(platform::OperacaoFicheiro operacao) {
  return operacao == platform::OperacaoFicheiro::escrever ? ENOSPC : 0;
}

// A write the system refuses is told apart from the library's failures, so the caller can
// name the file.
TEST(GravarPdf, FalhaDaEscritaNoFicheiroESinalizada) {
  auto doc = carregar_pdf_de_bytes(teste::pdf_simples(2), "cheio");
  ASSERT_TRUE(doc.ok());
  teste::PastaTemporaria pasta;
  auto ficheiro = platform::criar_ficheiro_exclusivo(pasta / "cheio.pdf");
  ASSERT_TRUE(ficheiro.ok());
  bool do_ficheiro = false;
  platform::definir_gancho_ficheiros(&disco_cheio);
  auto r = gravar_pdf_em_ficheiro(*doc->qpdf, *ficheiro, "1.7", &do_ficheiro);
  platform::definir_gancho_ficheiros(nullptr);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "No space left on device");
  EXPECT_TRUE(do_ficheiro);
}

// Streams of the written file whose stored data end in CR, by their /Type (empty for none).
std::vector<std::string> tipos_de_streams_em_cr(const std::string& pdf) {
  auto doc = carregar_pdf_de_bytes(pdf, "escrito");
  if (!doc.ok()) throw std::runtime_error(doc.erro());
  std::vector<std::string> tipos;
  for (const auto& [objeto, entrada] : doc->qpdf->getXRefTable()) {
    if (entrada.getType() != 1) continue;
    auto stream = doc->qpdf->getObjectByObjGen(objeto);
    if (!stream.isStream()) continue;
    auto dados = stream.getRawStreamData();
    if (dados->getSize() == 0 || dados->getBuffer()[dados->getSize() - 1] != '\r') continue;
    auto tipo = stream.getDict().getKey("/Type");
    tipos.push_back(tipo.isName() ? tipo.getName() : "");
  }
  return tipos;
}

// Before `endstream` a reader strips CR LF, or one CR or one LF, as the end-of-line marker:
// CR LF must never stand there, or a stream ending in CR looks one byte short.
void sem_cr_lf_antes_de_endstream(const std::string& pdf) {
  for (auto p = pdf.find("endstream"); p != std::string::npos; p = pdf.find("endstream", p + 1)) {
    EXPECT_NE(pdf.compare(p - 2, 2, "\r\n"), 0) << "endstream em " << p;
  }
}

TEST(GravarPdf, DadosAcabadosEmCrNaoSeConfundemComOFimDeLinha) {
  auto doc = carregar_pdf_de_bytes(teste::pdf_simples(), "cr");
  ASSERT_TRUE(doc.ok());
  QPDF& q = *doc->qpdf;
  // Copied streams: plain data ending in CR, in CR LF (left alone: the LF is the data's) and
  // deflated data whose checksum's last byte is CR.
  std::string deflate_em_cr;
  for (int i = 0; i < 256 && (deflate_em_cr.empty() || deflate_em_cr.back() != '\r'); ++i) {
    deflate_em_cr = *deflate_zlib("conteudo " + std::string(1, static_cast<char>(i)));
  }
  auto plano = q.newStream("BT ET\r");
  auto plano_crlf = q.newStream("BT ET\r\n");
  auto comprimido = q.newStream();
  comprimido.replaceStreamData(deflate_em_cr, QPDFObjectHandle::newName("/FlateDecode"),
                               QPDFObjectHandle::newNull());
  q.getRoot().replaceKey("/Teste", QPDFObjectHandle::newArray({plano, plano_crlf, comprimido}));

  auto bytes = gravar_pdf_em_bytes(q);
  ASSERT_TRUE(bytes.ok()) << bytes.erro();
  EXPECT_EQ(tipos_de_streams_em_cr(*bytes).size(), 2u);
  EXPECT_NE(bytes->find("stream\nBT ET\r\rendstream"), std::string::npos);
  EXPECT_NE(bytes->find("stream\nBT ET\r\n\nendstream"), std::string::npos);
  sem_cr_lf_antes_de_endstream(*bytes);
  const auto caminho = teste::gravar_temporario(*bytes, "cr.pdf");
  EXPECT_EQ(teste::problemas_qpdf(caminho), "");
  const auto pdfa = teste::verificar_pdfa(caminho);
  if (pdfa) {
    EXPECT_EQ(std::count(pdfa->regras.begin(), pdfa->regras.end(), "6.1.7.1-t01"), 0)
        << pdfa->razoes;
  }
  auto relido = carregar_pdf_de_bytes(*bytes, "relido");
  ASSERT_TRUE(relido.ok());
  auto lidos = relido->qpdf->getRoot().getKey("/Teste");
  EXPECT_EQ(lidos.getArrayItem(0).getRawStreamData()->getSize(), 6u);
  EXPECT_EQ(lidos.getArrayItem(1).getRawStreamData()->getSize(), 7u);
  EXPECT_EQ(lidos.getArrayItem(2).getRawStreamData()->getSize(), deflate_em_cr.size());
}

TEST(GravarPdf, GravadoNumFicheiroAbertoSemCrAntesDeEndstream) {
  // The save that streams into its temporary gets the same mend as the one in memory.
  auto doc = carregar_pdf_de_bytes(teste::pdf_simples(), "ficheiro");
  ASSERT_TRUE(doc.ok());
  doc->qpdf->getRoot().replaceKey("/Teste", doc->qpdf->newStream("BT ET\r"));
  teste::PastaTemporaria pasta;
  const auto caminho = pasta / "escrito.pdf";
  {
    auto ficheiro = platform::criar_ficheiro_exclusivo(caminho);
    ASSERT_TRUE(ficheiro.ok()) << ficheiro.erro();
    ASSERT_TRUE(gravar_pdf_em_ficheiro(*doc->qpdf, *ficheiro).ok());
  }
  const auto escrito = teste::ler_ficheiro(caminho);
  EXPECT_NE(escrito.find("BT ET\r\rendstream"), std::string::npos);
  sem_cr_lf_antes_de_endstream(escrito);
  EXPECT_EQ(teste::problemas_qpdf(caminho), "");
}

TEST(GravarPdf, StreamsDeObjetosEDeReferenciasAcabadosEmCrPorAcaso) {
  // The object and cross-reference streams the writer compresses end in CR for about one in
  // 256: write documents of many object streams until that happened a few times.
  int vistos = 0;
  for (int documento = 0; documento < 40 && vistos < 3; ++documento) {
    auto doc = carregar_pdf_de_bytes(teste::pdf_simples(), "objetos");
    ASSERT_TRUE(doc.ok());
    QPDF& q = *doc->qpdf;
    auto lista = QPDFObjectHandle::newArray();
    for (int i = 0; i < 2000; ++i) {
      lista.appendItem(q.makeIndirectObject(QPDFObjectHandle::newInteger(documento * 7919 + i)));
    }
    q.getRoot().replaceKey("/Teste", lista);
    auto bytes = gravar_pdf_em_bytes(q);
    ASSERT_TRUE(bytes.ok()) << bytes.erro();
    for (const auto& tipo : tipos_de_streams_em_cr(*bytes)) {
      EXPECT_TRUE(tipo == "/ObjStm" || tipo == "/XRef") << tipo;
      ++vistos;
    }
    sem_cr_lf_antes_de_endstream(*bytes);
    if (vistos > 0) {
      const auto caminho = teste::gravar_temporario(*bytes, "objetos.pdf");
      EXPECT_EQ(teste::problemas_qpdf(caminho), "");
    }
  }
  EXPECT_GE(vistos, 3);
}

TEST(GravarPdf, TrailerSemSizeDeUmFicheiroDanificadoAindaSeRele) {
  // No cross-reference table where startxref points: qpdf rebuilds the trailer from the last
  // "trailer" it finds, which has no Size.
  std::string pdf = teste::pdf_simples();
  const auto trailer = pdf.rfind("trailer");
  pdf.replace(trailer, pdf.size() - trailer, "trailer << /Root 1 0 R >>\nstartxref\n9\n%%EOF\n");
  auto doc = carregar_pdf_de_bytes(pdf, "sem_size");
  ASSERT_TRUE(doc.ok()) << doc.erro();
  auto bytes = gravar_pdf_em_bytes(*doc->qpdf);
  ASSERT_TRUE(bytes.ok()) << bytes.erro();
  EXPECT_TRUE(carregar_pdf_de_bytes(*bytes, "regravado").ok());
  teste::PastaTemporaria pasta;
  teste::escrever_ficheiro(pasta / "regravado.pdf", *bytes);
  EXPECT_EQ(teste::problemas_qpdf(pasta / "regravado.pdf"), "");
}

TEST(GravarPdf, TextoPdfAsciiOuUtf16) {
  EXPECT_EQ(bytes_texto_pdf("abc"), "abc");
  EXPECT_EQ(bytes_texto_pdf(""), "");
  EXPECT_EQ(bytes_texto_pdf("é"), std::string("\xFE\xFF\x00\xE9", 4));
  EXPECT_EQ(bytes_texto_pdf("€"), std::string("\xFE\xFF\x20\xAC", 4));
  EXPECT_EQ(bytes_texto_pdf("😀"), std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6));
}

// The deflate state kept between calls gives what a fresh compress2 gives, whatever came
// before it.
TEST(DeflateZlib, MesmosBytesQueCompress2) {
  std::mt19937 aleatorio(5);
  std::string ruido(70000, '\0');
  for (auto& c : ruido) c = static_cast<char>(aleatorio());
  const std::string casos[] = {
      "", "q\n", std::string(5000, 'a'), ruido, "BT /F1 10 Tf (x) Tj ET", ruido.substr(0, 300), ""};
  for (const auto& dados : casos) {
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
  auto doc = carregar_pdf_de_bytes(
      teste::pdf_de_objetos({"<< /Type /Catalog >>", "1", "2"}, "/Root 1 0 R"), "tres");
  ASSERT_TRUE(doc.ok());
  auto novo = adicionar_objeto(*doc->qpdf, QPDFObjectHandle::newInteger(9));
  EXPECT_EQ(novo.getObjGen(), QPDFObjGen(4, 0));
}

}  // namespace
}  // namespace zavel::pdf
