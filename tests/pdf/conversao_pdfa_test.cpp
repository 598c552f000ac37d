/*
 * Exercises the PDF/A conversion through converter_bytes_em_pdfa, its base64 form and its command:
 * fonts that are not embedded get a TrueType program from the test's font folder or the system, or
 * stay as they are with a warning, while damaged, encrypted or signed inputs answer error texts.
 * Every converted file is read back in process with qpdf through Lido and, in most tests, checked
 * with the external tools qpdf --check, pdffonts and pdfinfo, and with the PDF/A verifier when
 * verificar_pdfa_bytes gives a result. The Conversao fixture gives each test its own font folder
 * and the DejaVu Sans bytes to put in it.
 */
#include "pdf/conversao_pdfa.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "apoio/pdf_fixtures.hpp"
#include "apoio/verificador_pdfa.hpp"
#include "comum/base64.hpp"
#include "pdf/analise_pdf.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/comandos/comandos_pdf.hpp"
#include "pdf/fontes_fixtures.hpp"
#include "pdf/resolver_fonte.hpp"

namespace zavel::pdf {
namespace {

using teste::kDejaVuSans;
using teste::ler_ficheiro;
using teste::PdfDeTeste;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Matched as a prefix of the error in TextosDeErro, so any trailing detail is allowed.
constexpr char kErroEncriptado[] = "Não é possível converter um PDF encriptado.";
constexpr char kErroAssinado[] =
    "Não é possível converter um PDF assinado: a conversão quebraria a assinatura.";

// Prefix of every page error; the page number and qpdf's text follow it.
constexpr char kErroPaginas[] = "Não foi possível ler as páginas do PDF: ";

// The warning expected once for each font that is left unembedded, with its name as the text shows
// it.
std::string aviso(const std::string& nome) {
  return "A fonte '" + nome + "' não está incorporada e não foi possível incorporá-la.";
}

// A converted file read back with qpdf.
struct Lido {
  // Declared before qpdf so the buffer handed to processMemoryFile is filled first and stays alive
  // as long as the parsed document.
  std::string bytes;
  std::shared_ptr<QPDF> qpdf = QPDF::create();
  explicit Lido(std::string b) : bytes(std::move(b)) {
    qpdf->processMemoryFile("convertido", bytes.data(), bytes.size());
  }
  // The font dictionaries of the page, in the order the test added them (F1, F2...).
  QPDFObjectHandle fonte(int n) {
    // Only the first page is inspected; at() throws if the file has no pages.
    QPDFObjectHandle pagina = qpdf->getAllPages().at(0);
    // A font missing from /Font comes back as a null handle, so a later hasKey answers false.
    return pagina.getKey("/Resources").getKey("/Font").getKey("/F" + std::to_string(n));
  }
};

// Checks an independent reader agrees: qpdf finds no damage, and pdffonts lists every font
// with the expected embedded column.
void verificar_com_leitores_externos(const std::string& pdf,
                                     const std::vector<std::pair<std::string, bool>>& fontes) {
  teste::PastaTemporaria pasta;
  const auto caminho = pasta / "convertido.pdf";
  teste::escrever_ficheiro(caminho, pdf);
  // The path is single-quoted for the shell; exit code 0 means qpdf found neither errors nor
  // warnings.
  const auto verificacao = teste::executar("qpdf --check '" + caminho.string() + "'");
  EXPECT_EQ(verificacao.codigo, 0) << verificacao.texto;
  const auto pdffonts = teste::executar("pdffonts '" + caminho.string() + "'");
  EXPECT_EQ(pdffonts.codigo, 0) << pdffonts.texto;
  const std::string& lista = pdffonts.texto;
  for (const auto& [nome, incorporada] : fontes) {
    bool vista = false;
    std::istringstream linhas(lista);
    for (std::string linha; std::getline(linhas, linha);) {
      std::istringstream campos(linha);
      std::string primeiro;
      campos >> primeiro;
      // Only the first whitespace-separated word is compared, so a name with spaces such as "Times
      // New Roman" is matched by "Times".
      if (primeiro != nome) continue;
      vista = true;
      // name type [encoding] emb sub uni object ID: emb is the fourth field from the end
      // of the "yes/no" run, so read the three yes/no columns.
      std::vector<std::string> palavras;
      for (std::string p; campos >> p;) palavras.push_back(p);
      ASSERT_GE(palavras.size(), 5u) << linha;
      // Counting from the end avoids the type column, which can be two words: for "Helvetica Type
      // 1 WinAnsi no no no 5 0" the words after the name are eight, and index 8 - 5 = 3 is the
      // first "no", the emb column.
      const std::string emb = palavras[palavras.size() - 5];
      EXPECT_EQ(emb, incorporada ? "yes" : "no") << linha;
    }
    // Each expected font must appear on at least one line; a font listed on several lines is
    // checked on every one.
    EXPECT_TRUE(vista) << nome << "\n" << lista;
  }
}

// What `qpdf --check` says of a converted file: empty when it finds nothing wrong.
std::string problemas_qpdf(const std::string& pdf) {
  // Writes the bytes to a temporary file first, since the helper takes a path.
  return teste::problemas_qpdf(teste::gravar_temporario(pdf, "convertido.pdf"));
}

// The same for a file whose content the conversion keeps as it came and qpdf warns about:
// empty unless qpdf finds errors (with warnings only, it exits with 3).
std::string erros_qpdf(const std::string& pdf) {
  const auto verificacao =
      teste::executar("qpdf --check '" + teste::gravar_temporario(pdf, "convertido.pdf") + "'");
  // Exit code 3 marks warnings only; any other nonzero code returns qpdf's whole output as the
  // failure text.
  return verificacao.codigo == 0 || verificacao.codigo == 3 ? std::string() : verificacao.texto;
}

// A conversion expected to succeed, into a file that qpdf reads whole; the test stops at its
// error otherwise.
#define CONVERTER(r, bytes)                \
  auto r = converter_bytes_em_pdfa(bytes); \
  ASSERT_TRUE(r) << r.erro();              \
  EXPECT_EQ(problemas_qpdf(r->pdf), "")

// Each test builds its own fontes_, into which colocar puts font files by name; dejavu_ reads the
// DejaVu Sans file once per test.
class Conversao : public ::testing::Test {
 protected:
  teste::PastaDeFontesDoTeste fontes_;
  std::string dejavu_ = ler_ficheiro(kDejaVuSans);
};

// A standard Type1 font is not embedded: the conversion warns, adds no descriptor, and the
// analysis still reports PDF/A.
TEST_F(Conversao, Type1HelveticaFicaComUmAvisoEFicaPdfa) {
  PdfDeTeste pdf;
  pdf.adicionar_fonte(pdf.fonte_simples("Type1", "Helvetica"));
  CONVERTER(r, pdf.bytes());
  EXPECT_THAT(r->avisos, ElementsAre(aviso("Helvetica")));
  Lido lido(r->pdf);
  EXPECT_FALSE(lido.fonte(1).hasKey("/FontDescriptor"));
  EXPECT_TRUE(analisar_pdf_bytes(r->pdf).pdfa);
  verificar_com_leitores_externos(r->pdf, {{"Helvetica", false}});
  // A standard Type1 font is left as it is: the one rule the file breaks.
  const auto pdfa = teste::verificar_pdfa_bytes(r->pdf);
  if (pdfa) {
    // The verifier must report exactly this one rule and no other.
    EXPECT_THAT(pdfa->regras, ElementsAre("6.2.11.4.1-t01")) << pdfa->razoes;
  }
}

TEST_F(Conversao, TrueTypeSemDescritorRecebeDescritorNovoEOFicheiroInteiro) {
  // The file name matches the BaseFont used below, so the conversion finds the program in the
  // test's folder.
  fontes_.colocar("ZavelTeste.ttf", dejavu_);
  PdfDeTeste pdf;
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "ZavelTeste"));
  CONVERTER(r, pdf.bytes());
  EXPECT_TRUE(r->avisos.empty());

  Lido lido(r->pdf);
  auto d = lido.fonte(1).getKey("/FontDescriptor");
  ASSERT_TRUE(d.isDictionary());
  EXPECT_TRUE(d.isIndirect());
  EXPECT_EQ(d.getKey("/Type").getName(), "/FontDescriptor");
  EXPECT_EQ(d.getKey("/FontName").getName(), "/ZavelTeste");
  // 32 is the Nonsymbolic flag of the font descriptor, alone.
  EXPECT_EQ(d.getKey("/Flags").getIntValue(), 32);
  EXPECT_EQ(d.getKey("/ItalicAngle").getIntValue(), 0);
  EXPECT_EQ(d.getKey("/StemV").getIntValue(), 80);
  // DejaVu Sans: 2048 units per em, hhea ascender 1901 and descender -483, head box
  // (-2090, -948) to (3673, 2524): scaled by 1000/2048, rounded half away from zero.
  EXPECT_EQ(d.getKey("/Ascent").getIntValue(), 928);
  EXPECT_EQ(d.getKey("/Descent").getIntValue(), -236);
  EXPECT_EQ(d.getKey("/CapHeight").getIntValue(), 928);
  // -2090 * 1000 / 2048 = -1020.5 rounds away from zero to -1021; 3673 gives 1793.5 to 1793 as
  // 1793.46; -948 gives -463 and 2524 gives 1232.
  EXPECT_EQ(d.getKey("/FontBBox").unparse(), "[ -1021 -463 1793 1232 ]");
  auto ficheiro = d.getKey("/FontFile2");
  ASSERT_TRUE(ficheiro.isStream());
  // /Length1 is the whole program's size and there is no /Filter, so the raw stream data must be
  // the file byte for byte.
  EXPECT_EQ(ficheiro.getDict().getKey("/Length1").getIntValue(),
            static_cast<long long>(dejavu_.size()));
  EXPECT_FALSE(ficheiro.getDict().hasKey("/Filter"));
  auto dados = ficheiro.getRawStreamData();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dados->getBuffer()), dados->getSize()),
            dejavu_);

  EXPECT_TRUE(analisar_pdf_bytes(r->pdf).pdfa);
  verificar_com_leitores_externos(r->pdf, {{"ZavelTeste", true}});
}

TEST_F(Conversao, ArialComFontesDoSistema) {
  PdfDeTeste pdf;
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "Arial"));
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "Times New Roman"));
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "CourierNew"));
  CONVERTER(r, pdf.bytes());
  EXPECT_TRUE(r->avisos.empty());
  Lido lido(r->pdf);
  auto ficheiro = lido.fonte(1).getKey("/FontDescriptor").getKey("/FontFile2");
  // Depends on the fonts installed on the machine: the expected program is whatever file
  // resolver_ficheiro_fonte picks for Arial.
  const auto esperado = resolver_ficheiro_fonte("Arial");
  ASSERT_TRUE(esperado.has_value());
  EXPECT_EQ(ficheiro.getDict().getKey("/Length1").getIntValue(),
            static_cast<long long>(std::filesystem::file_size(*esperado)));
  // Times New Roman is checked by its first word, as verificar_com_leitores_externos matches only
  // the first field.
  verificar_com_leitores_externos(r->pdf, {{"Arial", true}, {"Times", true}, {"CourierNew", true}});
}

// Only exactly six capitals before "+" is treated as a subset tag: that font stays unembedded with
// a warning, while five letters, a lowercase letter and digit, or seven letters are embedded like
// any other name.
TEST_F(Conversao, PrefixosDeSubconjuntoEOutrosPrefixos) {
  fontes_.colocar("ZavelTeste.ttf", dejavu_);
  PdfDeTeste pdf;
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "ABCDEF+ZavelTeste"));
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "ABCDE+ZavelTeste"));
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "ABCDe1+ZavelTeste"));
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "ABCDEFG+ZavelTeste"));
  CONVERTER(r, pdf.bytes());
  EXPECT_THAT(r->avisos, ElementsAre(aviso("ABCDEF+ZavelTeste")));
  Lido lido(r->pdf);
  EXPECT_FALSE(lido.fonte(1).hasKey("/FontDescriptor"));
  for (int n = 2; n <= 4; ++n) {
    auto d = lido.fonte(n).getKey("/FontDescriptor");
    EXPECT_TRUE(d.getKey("/FontFile2").isStream()) << n;
    // The descriptor created for an embedded font is named after the full BaseFont, prefix
    // included.
    EXPECT_EQ(d.getKey("/FontName").getName(), lido.fonte(n).getKey("/BaseFont").getName());
  }
}

TEST_F(Conversao, DescritorPartilhadoDaUmaCopiaACadaFonte) {
  fontes_.colocar("ZavelTeste.ttf", dejavu_);
  PdfDeTeste pdf;
  // One indirect descriptor shared by the first two fonts, and a direct one for the third.
  auto partilhado = pdf.qpdf().makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /FontDescriptor /FontName /Outro /Flags 4 /Ascent 700 /ItalicAngle -12 >>"));
  for (int i = 0; i < 2; ++i) {
    auto f = pdf.fonte_simples("TrueType", "ZavelTeste");
    f.replaceKey("/FontDescriptor", partilhado);
    pdf.adicionar_fonte(f);
  }
  auto direto = pdf.fonte_simples("TrueType", "ZavelTeste");
  direto.replaceKey("/FontDescriptor", QPDFObjectHandle::parse("<< /Flags 6 /StemV 99 >>"));
  pdf.adicionar_fonte(direto);

  CONVERTER(r, pdf.bytes());
  EXPECT_TRUE(r->avisos.empty());
  Lido lido(r->pdf);
  auto d1 = lido.fonte(1).getKey("/FontDescriptor");
  auto d2 = lido.fonte(2).getKey("/FontDescriptor");
  // Sharing is undone: each font gets its own descriptor and its own FontFile2 object.
  EXPECT_NE(d1.getObjGen(), d2.getObjGen());
  EXPECT_NE(d1.getKey("/FontFile2").getObjGen(), d2.getKey("/FontFile2").getObjGen());
  // Each copy keeps its entries; the flags say non-symbolic, as the WinAnsi encoding the font
  // is embedded with requires.
  for (auto d : {d1, d2}) {
    EXPECT_EQ(d.getKey("/FontName").getName(), "/Outro");
    EXPECT_EQ(d.getKey("/Flags").getIntValue(), 32);
    EXPECT_EQ(d.getKey("/ItalicAngle").getIntValue(), -12);
    // Entries the shared descriptor had are kept and only /Flags changes; a missing /StemV is not
    // added to a copy.
    EXPECT_FALSE(d.hasKey("/StemV"));
  }
  auto d3 = lido.fonte(3).getKey("/FontDescriptor");
  // The direct descriptor ends up as an indirect object.
  EXPECT_TRUE(d3.isIndirect());
  // 6 is Serif (2) plus Symbolic (4): the Symbolic bit is cleared and Nonsymbolic (32) set, giving
  // 32 + 2 = 34.
  EXPECT_EQ(d3.getKey("/Flags").getIntValue(), 34);
  EXPECT_EQ(d3.getKey("/StemV").getIntValue(), 99);
  EXPECT_TRUE(d3.getKey("/FontFile2").isStream());
}

TEST_F(Conversao, FontesPassadoOLimiteDeBytesFicamPorIncorporarComAviso) {
  fontes_.colocar("ZavelTeste.ttf", dejavu_);
  PdfDeTeste pdf;
  for (int i = 0; i < 3; ++i) pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "ZavelTeste"));
  // Room for two copies of the file, not three.
  auto r = converter_bytes_em_pdfa(pdf.bytes(), 3 * dejavu_.size() - 1);
  ASSERT_TRUE(r) << r.erro();
  EXPECT_EQ(problemas_qpdf(r->pdf), "");
  EXPECT_THAT(r->avisos, ElementsAre(aviso("ZavelTeste")));
  Lido lido(r->pdf);
  EXPECT_TRUE(lido.fonte(1).getKey("/FontDescriptor").getKey("/FontFile2").isStream());
  EXPECT_TRUE(lido.fonte(2).getKey("/FontDescriptor").getKey("/FontFile2").isStream());
  EXPECT_FALSE(lido.fonte(3).hasKey("/FontDescriptor"));
  // The default limit holds at least a hundred copies of this font.
  EXPECT_GE(LIMITE_BYTES_FONTES_INCORPORADAS, std::size_t{100} * dejavu_.size());
}

TEST_F(Conversao, DescritoresQueNaoServem) {
  fontes_.colocar("ZavelTeste.ttf", dejavu_);
  PdfDeTeste pdf;
  // Three unusable descriptors: a reference to an object that does not exist, a stream, and an
  // integer.
  auto perdido = pdf.fonte_simples("TrueType", "ZavelTeste");
  perdido.replaceKey("/FontDescriptor", QPDFObjectHandle::newName("/ZZPerdid"));
  pdf.adicionar_fonte(perdido);
  auto stream = pdf.fonte_simples("TrueType", "ZavelTeste");
  stream.replaceKey("/FontDescriptor", pdf.qpdf().newStream(std::string("x")));
  pdf.adicionar_fonte(stream);
  auto inteiro = pdf.fonte_simples("TrueType", "ZavelTeste");
  inteiro.replaceKey("/FontDescriptor", QPDFObjectHandle::newInteger(7));
  pdf.adicionar_fonte(inteiro);

  // A reference to an object the file does not have, put in with the same length so no
  // offset moves.
  std::string bytes = pdf.bytes();
  // "/ZZPerdid" is nine bytes, as is "999 0 R  " with its two trailing spaces, so the
  // cross-reference offsets stay right.
  bytes.replace(bytes.find("/ZZPerdid"), 9, "999 0 R  ");
  CONVERTER(r, bytes);
  // A reference that leads nowhere or to a stream is refused; another value is replaced.
  EXPECT_THAT(r->avisos, ElementsAre(aviso("ZavelTeste"), aviso("ZavelTeste")));
  Lido lido(r->pdf);
  EXPECT_TRUE(lido.fonte(3).getKey("/FontDescriptor").getKey("/FontFile2").isStream());
}

TEST_F(Conversao, JaIncorporadasOutrosSubtiposEPermissoes) {
  fontes_.colocar("ZavelTeste.ttf", dejavu_);
  // Restrita and Editavel are DejaVu Sans with two 16-bit fields of its OS/2 table changed;
  // Restrita ends up refused with a warning, Editavel embedded.
  fontes_.colocar("Restrita.ttf",
                  teste::com_campo_u16(teste::com_campo_u16(dejavu_, "OS/2", 0, 4), "OS/2", 8, 2));
  fontes_.colocar("Editavel.ttf",
                  teste::com_campo_u16(teste::com_campo_u16(dejavu_, "OS/2", 0, 4), "OS/2", 8, 8));
  PdfDeTeste pdf;
  auto incorporada = pdf.fonte_simples("TrueType", "ZavelTeste");
  incorporada.replaceKey("/FontDescriptor",
                         QPDFObjectHandle::parse("<< /FontFile3 null /FontFile2 0 >>"));
  pdf.adicionar_fonte(incorporada);
  pdf.adicionar_fonte(pdf.fonte_simples("Type0", "ZavelTeste"));
  pdf.adicionar_fonte(pdf.fonte_simples("Type3", "ZavelTeste"));
  pdf.adicionar_fonte(pdf.fonte_simples("CIDFontType0", "ZavelTeste"));
  pdf.adicionar_fonte(pdf.fonte_simples("CIDFontType2", "ZavelTeste"));
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "Restrita"));
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "Editavel"));
  pdf.adicionar_fonte(pdf.fonte_simples("MMType1", "Qualquer"));

  CONVERTER(r, pdf.bytes());
  // The CIDFontType2 is shown here with single bytes as CIDs, whose widths (the default 1000)
  // are not the program's: it is refused for its widths.
  EXPECT_THAT(r->avisos, ElementsAre(aviso("ZavelTeste"), aviso("ZavelTeste"), aviso("Restrita")));
  Lido lido(r->pdf);
  // Font 7 is Editavel, the one whose changed OS/2 fields still allow embedding.
  EXPECT_TRUE(lido.fonte(7).getKey("/FontDescriptor").getKey("/FontFile2").isStream());
}

TEST_F(Conversao, FicheirosDeFonteEstragados) {
  // Plain text, the first 100 bytes of a real font, and a directory named like a font file: each
  // yields a warning, and the result is still PDF/A.
  fontes_.colocar("Texto.ttf", "isto não é uma fonte");
  fontes_.colocar("Cortada.ttf", dejavu_.substr(0, 100));
  std::filesystem::create_directory(fontes_.fontes() / "Pasta.ttf");
  PdfDeTeste pdf;
  for (const char* nome : {"Texto", "Cortada", "Pasta"}) {
    pdf.adicionar_fonte(pdf.fonte_simples("TrueType", nome));
  }
  CONVERTER(r, pdf.bytes());
  EXPECT_THAT(r->avisos, ElementsAre(aviso("Texto"), aviso("Cortada"), aviso("Pasta")));
  EXPECT_TRUE(analisar_pdf_bytes(r->pdf).pdfa);
}

TEST_F(Conversao, NomesComBytesEstranhos) {
  PdfDeTeste pdf;
  // Odd inputs: a name with bytes outside ASCII, a name that looks like a path, a BaseFont that is
  // a string, and a Subtype that is an integer.
  auto estranha = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Ol#E1#FF >>");
  pdf.adicionar_fonte(estranha);
  pdf.adicionar_fonte(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /TrueType /BaseFont /#2E#2E#2F#2E#2E#2Fetc#2Fpasswd >>"));
  pdf.adicionar_fonte(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /TrueType /BaseFont (nao e nome) >>"));
  pdf.adicionar_fonte(QPDFObjectHandle::parse("<< /Type /Font /Subtype 3 /BaseFont /X >>"));
  CONVERTER(r, pdf.bytes());
  // A name with separators is searched only as a file name; the fallback list still gives
  // a system font, so it is embedded.
  EXPECT_THAT(r->avisos, ElementsAre(aviso("Ol\xEF\xBF\xBD\xEF\xBF\xBD")));
  Lido lido(r->pdf);
  // The path-like name is embedded, from the fallback list.
  EXPECT_TRUE(lido.fonte(2).getKey("/FontDescriptor").getKey("/FontFile2").isStream());
}

TEST_F(Conversao, CandidatosPorOrdemDeObjeto) {
  PdfDeTeste pdf;
  auto a = pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "B"));
  auto b = pdf.adicionar_fonte(pdf.fonte_simples("Type1", "A"));
  auto cid = pdf.adicionar_fonte(pdf.fonte_simples("CIDFontType0C", "C"));
  pdf.adicionar_fonte(pdf.fonte_simples("Type0", "D"));
  // Lists the candidates without converting; the Type0 font is not among them.
  auto candidatos = fontes_nao_incorporadas(pdf.qpdf());
  EXPECT_THAT(candidatos, ElementsAre(CandidatoFonte{"TrueType", a.getObjGen(), "B"},
                                      CandidatoFonte{"Type1", b.getObjGen(), "A"},
                                      CandidatoFonte{"CIDFontType0C", cid.getObjGen(), "C"}));
}

TEST(ConversaoErros, TextosDeErro) {
  PdfDeTeste simples;
  simples.adicionar_fonte(simples.fonte_simples("Type1", "Helvetica"));
  const std::string pdf = simples.bytes();

  PdfDeTeste assinado;
  // A signature field in the AcroForm is enough for the signed error.
  assinado.qpdf().getRoot().replaceKey(
      "/AcroForm", QPDFObjectHandle::parse("<< /Fields [ << /FT /Sig /T (Assinatura) >> ] >>"));

  struct Caso {
    std::string nome;
    std::string bytes;
    std::string erro;
  };
  const std::vector<Caso> casos{
      {"lixo", "isto não é um PDF", "Não foi possível abrir o PDF: "},
      {"vazio", "", "Não foi possível abrir o PDF: "},
      {"cortado", pdf.substr(0, 40), "Não foi possível abrir o PDF: "},
      {"encriptado sem senha", simples.bytes_encriptados(""), kErroEncriptado},
      {"encriptado com senha", simples.bytes_encriptados("segredo"), kErroEncriptado},
      {"assinado", assinado.bytes(), kErroAssinado},
      {"encriptado e assinado", assinado.bytes_encriptados(""), kErroEncriptado},
      {"sem Root", teste::pdf_de_objetos({"<< /Type /Pages /Kids [] /Count 0 >>"}, ""),
       "Não foi possível abrir o PDF: "},
  };
  for (const auto& c : casos) {
    auto r = converter_bytes_em_pdfa(c.bytes);
    ASSERT_FALSE(r) << c.nome;
    EXPECT_EQ(r.erro().substr(0, c.erro.size()), c.erro) << c.nome << ": " << r.erro();
  }
}

TEST(ConversaoErros, PdfsCortadosEmQualquerPontoNuncaRebentam) {
  PdfDeTeste simples;
  simples.adicionar_fonte(simples.fonte_simples("Type1", "Helvetica"));
  const std::string pdf = simples.bytes();
  // Every 23rd length, from an empty input up: each cut must give either an error text or a file
  // qpdf finds whole.
  for (std::size_t n = 0; n < pdf.size(); n += 23) {
    auto r = converter_bytes_em_pdfa(pdf.substr(0, n));
    if (!r) {
      EXPECT_THAT(r.erro(), HasSubstr("Não foi possível"));
    } else {
      EXPECT_EQ(problemas_qpdf(r->pdf), "") << n;
    }
  }
}

// Bytes changed at random places (a fixed seed, so every run tries the same files): the
// answer is a PDF or an error text, never a crash.
std::string com_bytes_trocados(std::string bytes, std::mt19937& aleatorio, int trocas) {
  // Positions are drawn independently, so a byte can change more than once and fewer than trocas
  // bytes may differ.
  std::uniform_int_distribution<std::size_t> posicao(0, bytes.size() - 1);
  std::uniform_int_distribution<int> valor(0, 255);
  for (int i = 0; i < trocas; ++i) bytes[posicao(aleatorio)] = static_cast<char>(valor(aleatorio));
  return bytes;
}

TEST_F(Conversao, PdfsEFontesEstragadosAoAcasoNuncaRebentam) {
  // A fixed seed, so every run damages the same bytes.
  std::mt19937 aleatorio(20260305);
  PdfDeTeste pdf;
  for (const char* nome : {"ZavelTeste", "ABCDEF+Arial", "Fonte"}) {
    auto f = pdf.adicionar_fonte(pdf.fonte_simples("TrueType", nome));
    f.replaceKey("/FontDescriptor", pdf.qpdf().makeIndirectObject(QPDFObjectHandle::parse(
                                        "<< /Type /FontDescriptor /Flags 32 >>")));
  }
  const std::string original = pdf.bytes();
  for (int i = 0; i < 40; ++i) {
    // The font file gets 1 + 5i changed bytes in round i, from 1 up to 196, and the PDF 1 to 8.
    fontes_.colocar("ZavelTeste.ttf", com_bytes_trocados(dejavu_, aleatorio, 1 + i * 5));
    auto r = converter_bytes_em_pdfa(com_bytes_trocados(original, aleatorio, 1 + i % 8));
    // A file without a usable catalog loads, and fails as a file that does not open.
    if (!r) {
      EXPECT_FALSE(r.erro().empty());
    } else {
      // Only errors count, since damaged content the conversion keeps as it came draws warnings.
      EXPECT_EQ(erros_qpdf(r->pdf), "") << i;
    }
  }
}

// PDF/A-2 takes a 1.x header: a file that declares PDF 2.0 (header and catalog) comes out
// declaring 1.7 and passes the header rule.
TEST(ConversaoVersao, Pdf20SaiComCabecalho17) {
  auto r = converter_bytes_em_pdfa(teste::pdf_versao_2_0());
  ASSERT_TRUE(r) << r.erro();
  EXPECT_EQ(problemas_qpdf(r->pdf), "");
  // The header must be exactly "%PDF-1.7" followed by a line feed.
  EXPECT_EQ(r->pdf.substr(0, 9), "%PDF-1.7\n");
  Lido lido(r->pdf);
  // The catalog's /Version, which would declare 2.0 again, is removed.
  EXPECT_FALSE(lido.qpdf->getRoot().hasKey("/Version"));
  const auto pdfa = teste::verificar_pdfa_bytes(r->pdf);
  if (pdfa) {
    EXPECT_THAT(pdfa->regras, ::testing::IsEmpty()) << pdfa->razoes;
  }
}

// qpdf's warnings about a damaged content stream (read to learn the codes a font shows and
// the colours a page uses) stay off the standard error stream.
TEST(ConversaoAvisos, ConteudoEstragadoNaoEscreveNoErroPadrao) {
  // Deliberately broken content: a dictionary missing a value, unbalanced brackets, and a stray
  // brace.
  const std::string conteudo = "/Span << /MCID >> BDC [(a) 1 >> (b)] TJ ] EMC 1 0 0 rg {";
  const std::string bytes = teste::pdf_de_objetos(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
       "<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo +
           "\nendstream"},
      "/Root 1 0 R");
  ::testing::internal::CaptureStderr();
  auto r = converter_bytes_em_pdfa(bytes);
  // Anything qpdf printed during the conversion is collected here and must be empty.
  const std::string erro_padrao = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r) << r.erro();
  EXPECT_EQ(erro_padrao, "");
  EXPECT_EQ(erros_qpdf(r->pdf), "");
}

TEST(ConversaoBase64, RespostaEComando) {
  PdfDeTeste pdf;
  pdf.adicionar_fonte(pdf.fonte_simples("Type1", "Helvetica"));
  // Takes base64 text in and answers the converted PDF as base64 with its conformance level.
  auto r = converter_pdf_em_pdfa(codificar_base64(pdf.bytes()));
  ASSERT_TRUE(r) << r.erro();
  EXPECT_EQ(r->conformidade, "PDF/A-2b");
  auto pdfa = descodificar_base64(r->base64);
  ASSERT_TRUE(pdfa);
  EXPECT_TRUE(analisar_pdf_bytes(*pdfa).pdfa);
  EXPECT_EQ(problemas_qpdf(*pdfa), "");

  auto invalido = converter_pdf_em_pdfa("não é base64!");
  ASSERT_FALSE(invalido);
  EXPECT_THAT(invalido.erro(), ::testing::StartsWith("O PDF em base64 é inválido: "));

  PdfDeTeste sem_fontes;
  auto j = comando_converter_para_pdfa(
      ConteudoRecebido::de_base64(codificar_base64(sem_fontes.bytes())));
  ASSERT_TRUE(j) << j.erro();
  std::vector<std::string> chaves;
  for (auto it = j->begin(); it != j->end(); ++it) chaves.push_back(it.key());
  // The order is fixed, since ordered_json keeps keys in insertion order.
  EXPECT_THAT(chaves, ElementsAre("base64", "conformidade", "avisos"));
  EXPECT_EQ((*j)["conformidade"], "PDF/A-2b");
  EXPECT_TRUE((*j)["avisos"].is_array());
  EXPECT_TRUE((*j)["avisos"].empty());

  auto erro = comando_converter_para_pdfa(ConteudoRecebido::de_base64("@@@@"));
  ASSERT_FALSE(erro);
  EXPECT_THAT(erro.erro(), ::testing::StartsWith("O PDF em base64 é inválido: "));
}

// A one-page document (object 3) whose page draws the content streams that follow it (objects
// 4 on): `pagina` completes the page's dictionary.
std::string pdf_uma_pagina(const std::string& pagina, const std::vector<std::string>& conteudos) {
  // Objects 1 to 3 are catalog, page tree and page; the content streams become objects 4 onward.
  std::vector<std::string> objetos{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + pagina + " >>"};
  for (const auto& c : conteudos) objetos.push_back(c);
  return teste::pdf_de_objetos(objetos, "/Root 1 0 R");
}

// /Length counts only the data; the line feed before "endstream" is not part of it.
std::string stream_de_conteudo(const std::string& dicionario, const std::string& dados) {
  return "<< " + dicionario + " /Length " + std::to_string(dados.size()) + " >>\nstream\n" + dados +
         "\nendstream";
}

std::string deflate(const std::string& dados) {
  auto comprimidos = deflate_zlib(dados);
  EXPECT_TRUE(comprimidos) << comprimidos.erro();
  // A failure is recorded by EXPECT_TRUE and answered as an empty string, so the case still
  // builds.
  return comprimidos ? *comprimidos : std::string();
}

// The page (object 3) lies in object stream 4, whose data does not inflate; the catalog and
// the page tree are plain objects, so the file opens and names its one page.
std::string pdf_pagina_em_stream_de_objetos_estragado() {
  std::string pdf = "%PDF-1.7\n";
  // Indexed by object number, 0 to 5; object 3 has no slot of its own in the file, as it sits only
  // in object stream 4.
  std::vector<std::size_t> posicao(6, 0);
  auto objeto = [&](int n, const std::string& corpo) {
    posicao[n] = pdf.size();
    pdf += std::to_string(n) + " 0 obj\n" + corpo + "\nendobj\n";
  };
  objeto(1, "<< /Type /Catalog /Pages 2 0 R >>");
  objeto(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The header claims one object starting at offset 4, but the data do not inflate, so object 3
  // cannot be read.
  objeto(4, stream_de_conteudo("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode",
                               "isto não é deflate"));
  // Cross-reference entries of 1 + 4 + 2 big-endian bytes: type, then offset (type 1) or
  // object stream (type 2), then generation or index.
  std::string entradas;
  auto entrada = [&](unsigned tipo, std::size_t campo, unsigned outro) {
    entradas += static_cast<char>(tipo);
    // The field is four bytes, most significant first: an offset of 300 gives 00 00 01 2C.
    for (int b = 3; b >= 0; --b) entradas += static_cast<char>((campo >> (8 * b)) & 0xFF);
    entradas += static_cast<char>(outro >> 8);
    entradas += static_cast<char>(outro & 0xFF);
  };
  // Taken before the entries are added to the file, so the cross-reference stream's own entry
  // points at itself.
  posicao[5] = pdf.size();
  // Object 0, free, with generation 65535.
  entrada(0, 0, 0xFFFF);
  entrada(1, posicao[1], 0);
  entrada(1, posicao[2], 0);
  // Object 3 is the first object, index 0, of object stream 4.
  entrada(2, 4, 0);
  entrada(1, posicao[4], 0);
  entrada(1, posicao[5], 0);
  // /W [1 4 2] matches the 7 bytes of each entry, and /Size 6 covers objects 0 to 5; the entries
  // are stored uncompressed.
  objeto(5, stream_de_conteudo("/Type /XRef /Size 6 /W [1 4 2] /Root 1 0 R", entradas));
  // startxref points at object 5, the cross-reference stream.
  return pdf + "startxref\n" + std::to_string(posicao[5]) + "\n%%EOF\n";
}

// A page that an independent reader cannot read whole is refused with qpdf's text of it, and
// no file comes back.
TEST(ConversaoPaginas, PaginasQueUmLeitorNaoLeInteirasSaoRecusadas) {
  const std::string catalogo = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::string pagina = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";
  const std::string desenho = "0 0 m 100 100 l S";
  struct Caso {
    std::string nome;
    std::string bytes;
    std::string erro;  // what follows the prefix, or a part of it
  };
  const std::vector<Caso> casos{
      {"a page in a broken object stream", pdf_pagina_em_stream_de_objetos_estragado(),
       "página 1: operation for dictionary attempted on object of type null"},
      {"a page that does not exist",
       teste::pdf_de_objetos({catalogo, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>", pagina},
                             "/Root 1 0 R"),
       "página 2: operation for dictionary attempted on object of type null"},
      {"a page that is an array",
       teste::pdf_de_objetos({catalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "[1 2 3]"},
                             "/Root 1 0 R"),
       "página 1: operation for dictionary attempted on object of type array"},
      {"a tree whose root lists itself",
       teste::pdf_de_objetos({catalogo, "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>", pagina},
                             "/Root 1 0 R"),
       "Loop detected in /Pages structure"},
      {"a deeper node that lists its ancestor",
       teste::pdf_de_objetos({catalogo, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 200 200] >>",
                              "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>",
                              "<< /Type /Pages /Parent 4 0 R /Kids [3 0 R 4 0 R] /Count 1 >>"},
                             "/Root 1 0 R"),
       "Loop detected in /Pages structure"},
      {"LZW content with a bad code",
       pdf_uma_pagina("/Contents 4 0 R",
                      {stream_de_conteudo("/Filter /LZWDecode", "\xFF\xFF\xFF\xFF")}),
       "página 1: error decoding stream data for object 4 0: "},
      {"the second of two content streams",
       pdf_uma_pagina("/Contents [4 0 R 5 0 R]",
                      {stream_de_conteudo("", desenho),
                       stream_de_conteudo("/Filter /FlateDecode", "xx" + deflate(desenho))}),
       "página 1: error decoding stream data for object 5 0: "},
      {"a filter no reader knows",
       pdf_uma_pagina("/Contents 4 0 R", {stream_de_conteudo("/Filter /Desconhecido", desenho)}),
       "página 1: o stream de conteúdo 4 0 não se pode descodificar"},
  };
  for (const auto& c : casos) {
    auto r = converter_bytes_em_pdfa(c.bytes);
    if (r) {
      // Reported and skipped, so the remaining cases are still checked.
      ADD_FAILURE() << c.nome << ": the conversion answered success";
      continue;
    }
    EXPECT_THAT(r.erro(), ::testing::StartsWith(kErroPaginas)) << c.nome;
    EXPECT_THAT(r.erro(), HasSubstr(c.erro)) << c.nome;
  }
  // The page's command answers the error and no file.
  auto j =
      comando_converter_para_pdfa(ConteudoRecebido::de_base64(codificar_base64(casos[0].bytes)));
  ASSERT_FALSE(j);
  // The command answers exactly the prefix followed by qpdf's text, nothing more.
  EXPECT_EQ(j.erro(), kErroPaginas + casos[0].erro);
}

// What qpdf repairs as it lists the pages, as a reader does, converts; the file written holds
// the repair and reads whole. A stream that only warns (a deflate stream cut before its end,
// as many files in use have) is no failure.
TEST(ConversaoPaginas, DanosQueOLeitorReparaConvertem) {
  const std::string catalogo = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::string desenho = "0 0 m 100 100 l S";
  const std::string comprimido = deflate(desenho);
  struct Caso {
    std::string nome;
    std::string bytes;
    std::string paginas;  // pdfinfo's count
    // When false, qpdf may still warn about the content but must find no error.
    bool limpo;           // qpdf --check finds nothing; else only warnings about the content
  };
  const std::vector<Caso> casos{
      {"a page without Type",
       teste::pdf_de_objetos({catalogo, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Parent 2 0 R /MediaBox [0 0 200 200] >>"},
                             "/Root 1 0 R"),
       "1", true},
      {"a page listed twice",
       teste::pdf_de_objetos({catalogo, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"},
                             "/Root 1 0 R"),
       "2", true},
      {"two pages sharing one content stream",
       teste::pdf_de_objetos(
           {catalogo, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>",
            stream_de_conteudo("/Filter /FlateDecode", comprimido)},
           "/Root 1 0 R"),
       "2", true},
      {"a content stream that is missing", pdf_uma_pagina("/Contents 9 0 R", {}), "1", true},
      {"a deflate stream cut before its end",
       pdf_uma_pagina("/Contents 4 0 R",
                      {stream_de_conteudo("/Filter /FlateDecode",
                                          comprimido.substr(0, comprimido.size() - 4))}),
       "1", false},
  };
  for (const auto& c : casos) {
    auto r = converter_bytes_em_pdfa(c.bytes);
    ASSERT_TRUE(r) << c.nome << ": " << r.erro();
    // A cut deflate stream is kept as it came, so only errors are checked for it.
    EXPECT_EQ(c.limpo ? problemas_qpdf(r->pdf) : erros_qpdf(r->pdf), "") << c.nome;
    const auto caminho = teste::gravar_temporario(r->pdf, "reparado.pdf");
    const auto pdfinfo = teste::executar("pdfinfo '" + caminho + "'");
    EXPECT_EQ(pdfinfo.codigo, 0) << c.nome << "\n" << pdfinfo.texto;
    // The page count is compared as pdfinfo prints it, as text.
    EXPECT_EQ(teste::campo_pdfinfo(pdfinfo.texto, "Pages"), c.paginas) << c.nome;
    EXPECT_THAT(pdfinfo.texto, ::testing::Not(HasSubstr("Error"))) << c.nome;
  }
}

// Four threads run the same command at once on the same input; each must succeed alone.
TEST(ConversaoConcorrente, VariasConversoesAoMesmoTempo) {
  PdfDeTeste pdf;
  pdf.adicionar_fonte(pdf.fonte_simples("TrueType", "Arial"));
  pdf.adicionar_fonte(pdf.fonte_simples("Type1", "Helvetica"));
  const std::string base64 = codificar_base64(pdf.bytes());
  // Each slot starts as a failure, so a thread that never wrote its answer fails the check.
  std::vector<Resultado<nlohmann::ordered_json>> respostas(4, falha("não correu"));
  std::vector<std::thread> tarefas;
  for (auto& resposta : respostas) {
    // Each thread writes only its own element; the vector is not resized while they run, so the
    // references stay valid until join.
    tarefas.emplace_back(
        [&] { resposta = comando_converter_para_pdfa(ConteudoRecebido::de_base64(base64)); });
  }
  for (auto& t : tarefas) t.join();
  for (const auto& resposta : respostas) {
    ASSERT_TRUE(resposta) << resposta.erro();
    // One warning each, as each run converts the same two fonts and leaves the same one
    // unembedded.
    EXPECT_EQ((*resposta)["avisos"].size(), 1u);
  }
}

}  // namespace
}  // namespace zavel::pdf
