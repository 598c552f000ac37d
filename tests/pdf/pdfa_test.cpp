/*
 * Tests the PDF/A-2b conversion and its helpers. They cover the embedded sRGB profile, XML
 * escaping, date forms, the numbering of new objects, the exact XMP packet and the document
 * information strings. They also cover catalog changes, identifiers derived from the clock and
 * export counter, compression of new streams, whether an existing output intent is kept, and
 * extension schema handling. Tests that check dates or identifiers first create a RelogioFixo.
 * Several tests also run the written file through qpdf, pdfinfo, xmllint and a PDF/A verifier; the
 * verifier's rules are checked only when it returns a result.
 */
#include "pdf/pdfa.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "apoio/pdf_fixtures.hpp"
#include "apoio/verificador_pdfa.hpp"
#include "comum/contadores.hpp"
#include "comum/relogio.hpp"
#include "pdf/analise_pdf.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/esquemas_extensao.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf/base/objetos_novos.hpp"

namespace zavel::pdf {
namespace {

// 2026-03-05T09:04:07.25Z
constexpr std::int64_t kInstante = 1772701447'250'000'000LL;

Metadados exemplo() {
  // Judging by the later tests, the fields are title, author, subject, keywords, language and the
  // name used for both Producer and Creator; "b & c" exercises escaping.
  return Metadados{"Peça", "Ana", "Assunto", {"a", "b & c"}, "pt-PT", "zavel"};
}

DocumentoPdf carregar(const std::string& bytes) {
  auto doc = carregar_pdf_de_bytes(bytes, "teste");
  // EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion cannot be used in a function
  // that returns a value.
  EXPECT_TRUE(doc.ok()) << doc.erro();
  return std::move(doc).valor();
}

// A document whose highest object number is 41.
std::string pdf_com_41_objetos() {
  // The catalog carries entries the conversion must replace (Lang, PageMode, Metadata,
  // OutputIntents, MarkInfo) and an unknown /Extra it must keep.
  std::vector<std::string> objetos = {
      "<< /Type /Catalog /Pages 2 0 R /Lang (en) /PageMode /UseNone /Metadata 4 0 R "
      "/OutputIntents [] /MarkInfo << /Marked false >> /Extra 7 >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
      "<< /Type /Metadata /Subtype /XML /Length 3 >>\nstream\nold\nendstream"};
  while (objetos.size() < 41) objetos.push_back(std::to_string(objetos.size()));
  // Filler objects hold their vector index, so object 5, named as /Info, is the integer 4, which a
  // later test checks with isInteger.
  return teste::pdf_de_objetos(objetos, "/Root 1 0 R /Info 5 0 R");
}

std::string dados(QPDFObjectHandle stream) {
  // qpdf_dl_all removes every filter, so a FlateDecode stream compares equal to its plain content.
  auto buffer = stream.getStreamData(qpdf_dl_all);
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

TEST(PerfilSrgb, TamanhoECabecalhoDoPerfilPublicado) {
  // The header is checked on its first 40 bytes only.
  ASSERT_EQ(PERFIL_SRGB_EMBUTIDO.size(), 3144u);
  const std::string p(reinterpret_cast<const char*>(PERFIL_SRGB_EMBUTIDO.data()), 40);
  EXPECT_EQ(static_cast<unsigned char>(p[3]), 0x48);  // declared size 3144 = 0x0C48
  EXPECT_EQ(p[8], 2);                                 // profile version 2.1
  EXPECT_EQ(p[9], 0x10);
  EXPECT_EQ(p.substr(12, 4), "mntr");
  EXPECT_EQ(p.substr(16, 4), "RGB ");
  EXPECT_EQ(p.substr(20, 4), "XYZ ");
  EXPECT_EQ(p.substr(36, 4), "acsp");
}

TEST(EscaparXml, CadaCaracterEscapadoUmaVez) {
  // Each special character is replaced exactly once, and text that is already escaped gets escaped
  // again.
  EXPECT_EQ(escapar_xml("&<>\"'"), "&amp;&lt;&gt;&quot;&apos;");
  EXPECT_EQ(escapar_xml("&amp;"), "&amp;amp;");
  // Non-ASCII UTF-8 and the newline pass through untouched.
  EXPECT_EQ(escapar_xml("ação\n"), "ação\n");
  // What XML 1.0 forbids is left out; a malformed byte becomes the replacement character.
  EXPECT_EQ(escapar_xml(std::string("a\0b\x01\x1F\tc\r", 9)), "ab\tc\r");
  // The two three-byte sequences are dropped, while the four-byte character that follows is kept
  // whole.
  EXPECT_EQ(escapar_xml("x\xEF\xBF\xBEy\xEF\xBF\xBF\xF0\x9F\x98\x80"), "xy\xF0\x9F\x98\x80");
  // The lone lead byte 0xC3 becomes the three-byte replacement character, and the 'z' after it
  // survives.
  EXPECT_EQ(escapar_xml("\xC3z"), "\xEF\xBF\xBDz");
}

TEST(DatasPdfa, FormasXmpEPdfSemFracaoDeSegundo) {
  RelogioFixo relogio(kInstante);
  // The 0.25 s fraction of kInstante is dropped from both forms; only the XMP form carries the Z
  // suffix.
  auto datas = datas_do_relogio();
  ASSERT_TRUE(datas.ok());
  EXPECT_EQ(datas->xmp, "2026-03-05T09:04:07Z");
  EXPECT_EQ(datas->pdf, "D:20260305090407");
}

TEST(AplicarPdfa, RelogioAntesDe1970EErro) {
  // One nanosecond before the epoch makes the conversion fail, and the error text is passed
  // through word for word.
  RelogioFixo relogio(-1);
  auto doc = carregar(teste::pdf_simples());
  auto r = aplicar_pdfa(*doc.qpdf, exemplo());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "second time provided was later than self");
}

TEST(AplicarPdfa, ObjetosNovosNumeradosAPartirDoMaiorMaisUm) {
  RelogioFixo relogio(kInstante);
  auto doc = carregar(pdf_com_41_objetos());
  QPDF& q = *doc.qpdf;
  ASSERT_EQ(q.getObjectCount(), 41u);
  // There are 41 objects before, so the four new ones are numbered 42 to 45 in the order profile,
  // output intent, XMP, information dictionary.
  ASSERT_TRUE(aplicar_pdfa(q, exemplo()).ok());

  auto perfil = q.getObjectByID(42, 0);
  auto intencao = q.getObjectByID(43, 0);
  auto xmp = q.getObjectByID(44, 0);
  auto info = q.getObjectByID(45, 0);
  ASSERT_TRUE(perfil.isStream());
  EXPECT_EQ(perfil.getDict().getKey("/N").getIntValue(), 3);
  EXPECT_EQ(perfil.getDict().getKey("/Alternate").getName(), "/DeviceRGB");
  // The profile is stored compressed, yet dados() decodes it back to exactly the embedded bytes.
  EXPECT_EQ(perfil.getDict().getKey("/Filter").getName(), "/FlateDecode");
  EXPECT_EQ(dados(perfil), std::string(reinterpret_cast<const char*>(PERFIL_SRGB_EMBUTIDO.data()),
                                       PERFIL_SRGB_EMBUTIDO.size()));

  EXPECT_EQ(intencao.getKey("/Type").getName(), "/OutputIntent");
  // The GTS_PDFA1 subtype is what the intent carries for PDF/A-2 as well.
  EXPECT_EQ(intencao.getKey("/S").getName(), "/GTS_PDFA1");
  EXPECT_EQ(intencao.getKey("/OutputConditionIdentifier").getStringValue(), "sRGB IEC61966-2.1");
  EXPECT_EQ(intencao.getKey("/Info").getStringValue(), "sRGB IEC61966-2.1");
  EXPECT_EQ(intencao.getKey("/DestOutputProfile").getObjGen(), QPDFObjGen(42, 0));

  ASSERT_TRUE(xmp.isStream());
  EXPECT_EQ(xmp.getDict().getKey("/Type").getName(), "/Metadata");
  EXPECT_EQ(xmp.getDict().getKey("/Subtype").getName(), "/XML");
  EXPECT_EQ(xmp.getDict().getKey("/Filter").getName(), "/FlateDecode");

  EXPECT_EQ(q.getTrailer().getKey("/Info").getObjGen(), QPDFObjGen(45, 0));
  EXPECT_EQ(info.getKey("/Producer").getStringValue(), "zavel");
  EXPECT_EQ(info.getKey("/CreationDate").getStringValue(), "D:20260305090407");
  // No other objects are created: 41 + 4 = 45.
  EXPECT_EQ(q.getObjectCount(), 45u);
}

TEST(AplicarPdfa, PacoteXmpExato) {
  RelogioFixo relogio(kInstante);
  auto doc = carregar(teste::pdf_simples());
  ASSERT_TRUE(aplicar_pdfa(*doc.qpdf, exemplo()).ok());
  // The comparison is exact, so attribute order, single quotes, the absence of whitespace between
  // elements, raw UTF-8 for "Peça" and the single escape of "b & c" are all fixed.
  const std::string esperado =
      "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/' "
      "pdfaid:part='2' pdfaid:conformance='B' xmlns:dc='http://purl.org/dc/elements/1.1/' "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Peça</rdf:li></rdf:Alt></dc:title>"
      "<dc:creator><rdf:Seq><rdf:li>Ana</rdf:li></rdf:Seq></dc:creator>"
      "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Assunto</rdf:li></rdf:Alt>"
      "</dc:description>"
      "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b &amp; c</rdf:li></rdf:Bag></dc:subject>"
      "<xmp:CreateDate>2026-03-05T09:04:07Z</xmp:CreateDate>"
      "<pdf:Producer>zavel</pdf:Producer>"
      "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
  EXPECT_EQ(dados(doc.qpdf->getRoot().getKey("/Metadata")), esperado);
}

TEST(AplicarPdfa, TextosDaInformacaoDoDocumento) {
  struct Caso {
    Metadados m;
    const char* campo;
    std::string bytes;
  };
  // Author, subject and keywords are empty, which must still produce the keys.
  const Metadados vazio{"Título", "", "", {}, "pt-PT", "zavel"};
  const Caso casos[] = {
      {exemplo(), "/Title",
       std::string("\xFE\xFF\x00P\x00"
                   "e\x00\xE7\x00"
                   "a",
                   10)},
      {exemplo(), "/Keywords", "a, b & c"},
      {exemplo(), "/Author", "Ana"},
      {exemplo(), "/Creator", "zavel"},
      {vazio, "/Author", ""},
      {vazio, "/Subject", ""},
      {vazio, "/Keywords", ""},
  };
  for (const auto& c : casos) {
    auto doc = carregar(teste::pdf_simples());
    ASSERT_TRUE(aplicar_pdfa(*doc.qpdf, c.m).ok());
    auto info = doc.qpdf->getTrailer().getKey("/Info");
    // hasKey is checked first, so a missing key fails here instead of looking like an empty value.
    ASSERT_TRUE(info.hasKey(c.campo)) << c.campo;
    EXPECT_EQ(info.getKey(c.campo).getStringValue(), c.bytes) << c.campo;
  }
}

TEST(AplicarPdfa, MetadadosVaziosDaoItensVazios) {
  auto doc = carregar(teste::pdf_simples());
  // Only structure is checked here, so no fixed clock is set.
  ASSERT_TRUE(aplicar_pdfa(*doc.qpdf, Metadados{"T", "", "", {}, "pt-PT", "zavel"}).ok());
  const auto xmp = dados(doc.qpdf->getRoot().getKey("/Metadata"));
  // An empty author still gives one empty rdf:li, an empty subject gives one empty x-default item,
  // and no keywords give an empty Bag.
  EXPECT_NE(xmp.find("<dc:creator><rdf:Seq><rdf:li></rdf:li></rdf:Seq></dc:creator>"),
            std::string::npos);
  EXPECT_NE(xmp.find("<rdf:li xml:lang='x-default'></rdf:li></rdf:Alt></dc:description>"),
            std::string::npos);
  EXPECT_NE(xmp.find("<dc:subject><rdf:Bag></rdf:Bag></dc:subject>"), std::string::npos);
}

TEST(AplicarPdfa, CatalogoSubstituiEntradasEGuardaAsAntigas) {
  auto doc = carregar(pdf_com_41_objetos());
  QPDF& q = *doc.qpdf;
  ASSERT_TRUE(aplicar_pdfa(q, exemplo()).ok());
  auto cat = q.getRoot();
  // Lang, Metadata and OutputIntents point at the new values (objects 44 and 43), PageMode becomes
  // /UseOutlines, and MarkInfo is reduced to Marked true.
  EXPECT_EQ(cat.getKey("/Lang").getStringValue(), "pt-PT");
  EXPECT_EQ(cat.getKey("/Metadata").getObjGen(), QPDFObjGen(44, 0));
  ASSERT_EQ(cat.getKey("/OutputIntents").getArrayNItems(), 1);
  EXPECT_EQ(cat.getKey("/OutputIntents").getArrayItem(0).getObjGen(), QPDFObjGen(43, 0));
  EXPECT_EQ(cat.getKey("/PageMode").getName(), "/UseOutlines");
  auto mark = cat.getKey("/MarkInfo");
  EXPECT_EQ(mark.getKeys(), std::set<std::string>{"/Marked"});
  EXPECT_TRUE(mark.getKey("/Marked").getBoolValue());
  // /Extra, an entry the conversion does not handle, is kept as it was.
  EXPECT_EQ(cat.getKey("/Extra").getIntValue(), 7);
  // The replaced metadata stream and information dictionary stay in the object table.
  EXPECT_TRUE(q.getObjectByID(4, 0).isStream());
  EXPECT_TRUE(q.getObjectByID(5, 0).isInteger());
}

TEST(AplicarPdfa, IdentificadoresDoRelogioEDoContador) {
  // Each identifier is two 16-byte strings: the first starts with eight zero bytes, and the second
  // is its bitwise complement.
  RelogioFixo relogio(kInstante);
  std::array<std::string, 2> primeiros;
  std::array<std::string, 2> segundos;
  std::array<std::uint64_t, 2> contadores;
  for (int i = 0; i < 2; ++i) {
    auto doc = carregar(teste::pdf_simples());
    // The counter is read just before the call, and the identifier must use that value.
    contadores[i] = CONTADOR_EXPORTACOES.load();
    ASSERT_TRUE(aplicar_pdfa(*doc.qpdf, exemplo()).ok());
    auto id = doc.qpdf->getTrailer().getKey("/ID");
    primeiros[i] = id.getArrayItem(0).getStringValue();
    segundos[i] = id.getArrayItem(1).getStringValue();
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(primeiros[i].size(), 16u);
    EXPECT_EQ(primeiros[i].substr(0, 8), std::string(8, '\0'));
    EXPECT_EQ(segundos[i].substr(0, 8), std::string(8, '\xff'));
    for (int b = 0; b < 16; ++b) {
      EXPECT_EQ(static_cast<unsigned char>(segundos[i][b]),
                static_cast<unsigned char>(~primeiros[i][b]));
    }
  }
  // Bytes 8 to 15 of the first string are read as a big-endian 64-bit number.
  std::uint64_t baixo[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    for (int b = 8; b < 16; ++b)
      baixo[i] = (baixo[i] << 8) | static_cast<unsigned char>(primeiros[i][b]);
  }
  // The clock part cancels between the two exports, leaving only the counter difference.
  EXPECT_EQ(baixo[0] ^ baixo[1], contadores[0] ^ contadores[1]);
  // The low half equals the clock in nanoseconds XOR the counter as it stood, for example
  // kInstante ^ c for counter c.
  EXPECT_EQ(baixo[0] ^ contadores[0], static_cast<std::uint64_t>(kInstante));
}

TEST(AplicarPdfa, SemRaizDevolveOErroDaBiblioteca) {
  // /Root names object 2, the array [1 2], so there is no catalog dictionary to work on.
  auto doc = carregar(teste::pdf_de_objetos({"<< /Type /Catalog >>", "[1 2]"}, "/Root 2 0 R"));
  auto r = aplicar_pdfa(*doc.qpdf, exemplo());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.erro().find("Root"), std::string::npos) << r.erro();
}

TEST(AplicarPdfa, FicheiroGravadoPassaNosLeitoresIndependentes) {
  RelogioFixo relogio(kInstante);
  auto doc = carregar(teste::pdf_simples(2));
  ASSERT_TRUE(aplicar_pdfa(*doc.qpdf, exemplo()).ok());
  auto ids = doc.qpdf->getTrailer().getKey("/ID");
  auto bytes = gravar_pdf_em_bytes(*doc.qpdf);
  ASSERT_TRUE(bytes.ok()) << bytes.erro();
  // The written file uses a cross-reference stream, and no classic xref table appears.
  EXPECT_NE(bytes->find("/Type /XRef"), std::string::npos);
  EXPECT_EQ(bytes->find("\nxref\n"), std::string::npos);

  const auto caminho = teste::gravar_temporario(*bytes, "pdfa.pdf");
  // Paths are single-quoted for the shell; qpdf must exit with 0 and print its success line.
  const auto check = teste::executar("qpdf --check '" + caminho + "'");
  EXPECT_EQ(check.codigo, 0) << check.texto;
  EXPECT_NE(check.texto.find("No syntax or stream encoding errors"), std::string::npos)
      << check.texto;
  const auto info = teste::executar("pdfinfo '" + caminho + "'");
  EXPECT_EQ(teste::campo_pdfinfo(info.texto, "Producer"), "zavel") << info.texto;
  // pdfinfo must decode the UTF-16 title back to the UTF-8 text.
  EXPECT_EQ(teste::campo_pdfinfo(info.texto, "Title"), "Peça") << info.texto;
  EXPECT_EQ(teste::campo_pdfinfo(info.texto, "Pages"), "2") << info.texto;

  // Both identifiers read back from the file as the document held them.
  auto relido = carregar(*bytes);
  auto id = relido.qpdf->getTrailer().getKey("/ID");
  EXPECT_EQ(id.getArrayItem(0).getStringValue(), ids.getArrayItem(0).getStringValue());
  EXPECT_EQ(id.getArrayItem(1).getStringValue(), ids.getArrayItem(1).getStringValue());

  // The XMP is well-formed XML declaring PDF/A-2b.
  const auto xmp = dados(relido.qpdf->getRoot().getKey("/Metadata"));
  const auto ficheiro_xmp = teste::gravar_temporario(xmp, "pdfa.xmp");
  // Attributes are matched by local name, so the pdfaid prefix does not matter; xmllint ends its
  // output with a newline.
  const auto parte = teste::executar(
      "xmllint --xpath \"string(//*[local-name()='Description']/@*[local-name()='part'])\" '" +
      ficheiro_xmp + "'");
  EXPECT_EQ(parte.codigo, 0) << parte.texto;
  EXPECT_EQ(parte.texto, "2\n");
  const auto conf = teste::executar(
      "xmllint --xpath "
      "\"string(//*[local-name()='Description']/@*[local-name()='conformance'])\" '" +
      ficheiro_xmp + "'");
  EXPECT_EQ(conf.texto, "B\n");

  EXPECT_TRUE(analisar_pdf_bytes(*bytes).pdfa);
  // An empty result skips the rule check.
  const auto pdfa = teste::verificar_pdfa(caminho);
  if (pdfa) {
    EXPECT_TRUE(pdfa->regras.empty()) << pdfa->razoes;
  }
}

TEST(RegraCompressao, SoComprimeQuandoPoupaMaisDe19Bytes) {
  auto doc = carregar(teste::pdf_simples());
  QPDF& q = *doc.qpdf;
  struct Caso {
    std::string conteudo;
    bool comprimido;
  };
  // A stream is compressed only when its deflated size plus 19 is below the original size; "curto"
  // (5 bytes) never qualifies, and 31 'a' does: 11 + 19 = 30 < 31.
  const Caso casos[] = {
      {"curto", false},
      {std::string(30, 'a'), false},  // deflates to 11 bytes: 11 + 19 is not below 30
      {std::string(31, 'a'), true},
      {std::string(1000, 'x'), true},
  };
  for (const auto& c : casos) {
    auto s = adicionar_stream(q, QPDFObjectHandle::newDictionary(), c.conteudo);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->getDict().hasKey("/Filter"), c.comprimido) << c.conteudo.size();
    // Either way, the decoded data equals the input.
    EXPECT_EQ(dados(*s), c.conteudo);
  }
}

TEST(RegraCompressao, StreamComFiltroGuardaOConteudoComoVem) {
  auto doc = carregar(teste::pdf_simples());
  auto dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Filter", QPDFObjectHandle::newName("/ASCIIHexDecode"));
  // A stream that already has a filter is stored as given, not compressed again, and reading it
  // decodes the hex to ABC.
  auto s = adicionar_stream(*doc.qpdf, dict, "414243>");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->getDict().getKey("/Filter").getName(), "/ASCIIHexDecode");
  EXPECT_EQ(dados(*s), "ABC");
}

}  // namespace
}  // namespace zavel::pdf

namespace zavel::pdf {
namespace {

// A one-page document drawing `conteudo`, whose catalog may carry an output intent.
struct DocumentoCores {
  // The member initializer runs before the constructor body, so qpdf exists when emptyPDF is
  // called.
  std::shared_ptr<QPDF> qpdf = QPDF::create();
  explicit DocumentoCores(const std::string& conteudo) {
    qpdf->emptyPDF();
    auto pagina = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>");
    pagina.replaceKey("/Contents", qpdf->newStream(conteudo));
    pagina.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    qpdf->addPage(qpdf->makeIndirectObject(pagina), false);
  }
  QPDFObjectHandle pagina() { return qpdf->getAllPages().at(0); }
  // A form drawing `conteudo`, under /Fm in the page's resources.
  QPDFObjectHandle forma(const std::string& conteudo) {
    auto f = qpdf->newStream(conteudo);
    f.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    f.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    f.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 100]"));
    f.getDict().replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    pagina().getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
    pagina().getKey("/Resources").getKey("/XObject").replaceKey("/Fm", f);
    return f;
  }
  // /N is set independently of the profile, so a test can make them disagree; the catalog's
  // OutputIntents becomes a one-element array holding the new indirect intent, which is returned
  // so its object number can be compared.
  QPDFObjectHandle intencao(const std::string& s, std::string perfil, int n) {
    auto stream = qpdf->newStream(perfil);
    stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(n));
    auto i =
        QPDFObjectHandle::parse("<< /Type /OutputIntent /OutputConditionIdentifier (FOGRA) >>");
    i.replaceKey("/S", QPDFObjectHandle::newName(s));
    i.replaceKey("/DestOutputProfile", stream);
    i = qpdf->makeIndirectObject(i);
    qpdf->getRoot().replaceKey("/OutputIntents", QPDFObjectHandle::newArray({i}));
    return i;
  }
};

TEST(AplicarPdfa, IntencaoDeSaidaExistenteFicaQuandoServeAsCoresDasPaginas) {
  const std::string cmyk = teste::ler_ficheiro("/usr/share/color/icc/ghostscript/default_cmyk.icc");
  std::string cmyk_scanner = cmyk;
  // Bytes 12 to 15 of an ICC header hold the profile class, shown as "mntr" in the sRGB check
  // above; here they become "scnr".
  cmyk_scanner.replace(12, 4, "scnr");
  struct Caso {
    const char* descricao;
    const char* conteudo;
    const char* s;  // the intent's subtype; empty: no intent
    std::string perfil;
    int n;
    bool mantida;
    // By default nothing is prepared and the verifier must report no failures.
    std::function<void(DocumentoCores&)> preparar = [](DocumentoCores&) {};
    std::vector<std::string> regras = {};  // what the output fails, as its input did
  };
  // A transparency group blending in DeviceCMYK, shared by reference among the lambdas below.
  const auto grupo_cmyk = QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceCMYK >>");
  // The intent is kept when it is a GTS_PDFA1 CMYK intent with N = 4 and something on the page
  // uses CMYK: the content, an inline image, a page or form group, an annotation appearance or a
  // separation alternate. A scanner-class profile, a mismatched N, a PDF/X subtype or RGB-only
  // content all lead to sRGB.
  const std::vector<Caso> casos{
      {"CMYK com conteúdo CMYK (6.2.4.3)", "0 0 0 1 k 10 10 50 50 re f", "/GTS_PDFA1", cmyk, 4,
       true},
      {"CMYK com imagem em linha CMYK",
       "q 10 0 0 10 0 0 cm BI /W 1 /H 1 /CS /CMYK /BPC 8 ID "
       "\x01\x02\x03\x04 EI Q",
       "/GTS_PDFA1", cmyk, 4, true},
      {"CMYK com conteúdo RGB: sRGB", "1 0 0 rg 10 10 50 50 re f", "/GTS_PDFA1", cmyk, 4, false},
      {"perfil de classe scanner: sRGB", "0.5 g 10 10 50 50 re f", "/GTS_PDFA1", cmyk_scanner, 4,
       false},
      {"N diferente do perfil: sRGB", "0.5 g 10 10 50 50 re f", "/GTS_PDFA1", cmyk, 3, false},
      {"intenção PDF/X: sRGB", "0.5 g 10 10 50 50 re f", "/GTS_PDFX", cmyk, 4, false},
      {"sem intenção: sRGB", "1 0 0 rg 10 10 50 50 re f", "", "", 0, false},
      // The CMYK intent serves the group the page blends in, while sRGB would serve the RGB
      // fill only: the intent stays and the file keeps the one failure its input had.
      {"CMYK com grupo de página CMYK e conteúdo RGB",
       "1 0 0 rg 10 10 50 50 re f",
       "/GTS_PDFA1",
       cmyk,
       4,
       true,
       [&](DocumentoCores& d) { d.pagina().replaceKey("/Group", grupo_cmyk); },
       {"6.2.4.3-t02"}},
      {"CMYK com grupo CMYK de uma forma",
       "1 0 0 rg 10 10 50 50 re f /Fm Do",
       "/GTS_PDFA1",
       cmyk,
       4,
       true,
       [&](DocumentoCores& d) {
         // The form draws gray, but its group blends in CMYK, which is enough to keep the intent.
         d.forma("0.5 g 0 0 5 5 re f").getDict().replaceKey("/Group", grupo_cmyk);
       },
       {"6.2.4.3-t02"}},
      {"CMYK com aparência de anotação CMYK (estado D)",
       "1 0 0 rg 10 10 50 50 re f",
       "/GTS_PDFA1",
       cmyk,
       4,
       true,
       [&](DocumentoCores& d) {
         // Only the D appearance uses CMYK; the N appearance is gray, yet the intent must still be
         // kept.
         auto aparencia = d.qpdf->newStream(std::string("0 0 0 1 k 0 0 5 5 re f"));
         aparencia.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 5 5]"));
         aparencia.getDict().replaceKey("/Resources", QPDFObjectHandle::newDictionary());
         auto normal = d.qpdf->newStream(std::string("0.5 g 0 0 5 5 re f"));
         normal.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 5 5]"));
         normal.getDict().replaceKey("/Resources", QPDFObjectHandle::newDictionary());
         auto anotacao =
             QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Square /Rect [0 0 5 5] /F 4 >>");
         auto ap = QPDFObjectHandle::newDictionary();
         ap.replaceKey("/N", normal);
         ap.replaceKey("/D", aparencia);
         anotacao.replaceKey("/AP", ap);
         d.pagina().replaceKey("/Annots",
                               QPDFObjectHandle::newArray({d.qpdf->makeIndirectObject(anotacao)}));
       },
       {"6.2.4.3-t02", "6.3.3-t02"}},
      {"CMYK com alternativa CMYK de uma separação",
       "/Sep cs 1 sc 1 0 0 rg 0 0 5 5 re f",
       "/GTS_PDFA1",
       cmyk,
       4,
       true,
       [&](DocumentoCores& d) {
         d.pagina()
             .getKey("/Resources")
             .replaceKey("/ColorSpace",
                         QPDFObjectHandle::parse("<< /Sep [/Separation /Laranja /DeviceCMYK "
                                                 "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                                                 "/C1 [0 0.5 1 0] /N 1 >>] >>"));
       },
       {"6.2.4.3-t02"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    DocumentoCores doc(caso.conteudo);
    caso.preparar(doc);
    QPDFObjectHandle antiga;
    // An empty subtype adds no intent and leaves antiga as a null handle.
    if (*caso.s) antiga = doc.intencao(caso.s, caso.perfil, caso.n);
    ASSERT_TRUE(aplicar_pdfa(*doc.qpdf, exemplo()).ok());
    auto intencoes = doc.qpdf->getRoot().getKey("/OutputIntents");
    // Whether the intent is kept or replaced, exactly one intent remains.
    ASSERT_EQ(intencoes.getArrayNItems(), 1);
    auto intencao = intencoes.getArrayItem(0);
    if (caso.mantida) {
      EXPECT_EQ(intencao.getObjGen(), antiga.getObjGen());
    } else {
      // A replaced intent is recognised by the sRGB condition identifier.
      EXPECT_EQ(intencao.getKey("/OutputConditionIdentifier").getUTF8Value(), "sRGB IEC61966-2.1");
    }
    auto bytes = gravar_pdf_em_bytes(*doc.qpdf);
    ASSERT_TRUE(bytes.ok()) << bytes.erro();
    const auto pdfa = teste::verificar_pdfa_bytes(*bytes);
    if (pdfa) {
      EXPECT_EQ(pdfa->regras, caso.regras) << pdfa->razoes;
    }
  }
}

std::vector<std::string> regras_de_extensao(const std::vector<std::string>& regras) {
  std::vector<std::string> saida;
  for (const auto& r : regras) {
    if (r.rfind("6.6.2.3", 0) == 0) saida.push_back(r);
  }
  return saida;
}

TEST(AplicarPdfa, EsquemasDeExtensaoDoPacoteSubstituidoDeclaradosDeNovo) {
  // The two forms come from the fixture. The input must pass the extension-schema rules before
  // conversion, and the output, whose replaced packet had declared those schemas, must pass every
  // rule after it.
  for (const std::string forma : {"parseType", "descricao"}) {
    SCOPED_TRACE(forma);
    const std::string entrada = teste::pdf_metadados_pagina_com_extensao(forma);
    const auto antes = teste::verificar_pdfa_bytes(entrada);
    if (antes) {
      ASSERT_THAT(regras_de_extensao(antes->regras), ::testing::IsEmpty()) << antes->razoes;
    }
    auto doc = carregar(entrada);
    ASSERT_TRUE(aplicar_pdfa(*doc.qpdf, exemplo()).ok());
    auto bytes = gravar_pdf_em_bytes(*doc.qpdf);
    ASSERT_TRUE(bytes.ok()) << bytes.erro();
    const auto depois = teste::verificar_pdfa_bytes(*bytes);
    if (depois) {
      EXPECT_THAT(depois->regras, ::testing::IsEmpty()) << depois->razoes;
    }
  }
}

TEST(EsquemasExtensao, SoDeclaracoesCompletasPassamAoPacoteNovo) {
  const auto espacos = std::string(
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
      "xmlns:pdfaExtension='http://www.aiim.org/pdfa/ns/extension/' "
      "xmlns:pdfaSchema='http://www.aiim.org/pdfa/ns/schema#' "
      "xmlns:pdfaProperty='http://www.aiim.org/pdfa/ns/property#'");
  // antes puts text before x:xmpmeta, which the DOCTYPE case uses; all the needed namespaces are
  // declared on rdf:RDF.
  auto pacote = [&](const std::string& itens, const std::string& antes = "") {
    return antes + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF " + espacos +
           "><rdf:Description rdf:about=''><pdfaExtension:schemas><rdf:Bag>" + itens +
           "</rdf:Bag></pdfaExtension:schemas></rdf:Description></rdf:RDF></x:xmpmeta>";
  };
  auto esquema = [](const std::string& uri, const std::string& propriedade) {
    return "<rdf:li rdf:parseType='Resource'><pdfaSchema:schema>S</pdfaSchema:schema>"
           "<pdfaSchema:namespaceURI>" +
           uri +
           "</pdfaSchema:namespaceURI>"
           "<pdfaSchema:prefix>p</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq>"
           "<rdf:li rdf:parseType='Resource'>" +
           propriedade + "</rdf:li></rdf:Seq></pdfaSchema:property></rdf:li>";
  };
  // A property counts as complete with name, valueType, a known category and a description, here
  // holding an escaped "<".
  const std::string completa =
      "<pdfaProperty:name>a</pdfaProperty:name><pdfaProperty:valueType>Text"
      "</pdfaProperty:valueType><pdfaProperty:category>internal</pdfaProperty:category>"
      "<pdfaProperty:description>x &lt; y</pdfaProperty:description>";
  struct Caso {
    const char* descricao;
    std::string pacote;
    std::vector<std::string> espacos;  // namespaces of the schemas read
  };
  // A schema is read only when its property is complete and well formed: a missing field, an
  // unknown category, an unknown field or a repeated field drops it. A DOCTYPE, a truncated packet
  // or an empty input yield nothing, and complete schemas keep their order.
  const std::vector<Caso> casos{
      {"completa", pacote(esquema("u:1", completa)), {"u:1"}},
      {"sem descrição", pacote(esquema("u:2", "<pdfaProperty:name>a</pdfaProperty:name>")), {}},
      {"categoria desconhecida",
       pacote(esquema("u:3", std::string(completa).replace(completa.find("internal"), 8, "outra"))),
       {}},
      {"campo desconhecido",
       pacote(esquema("u:4", completa + "<pdfaProperty:cor>azul</pdfaProperty:cor>")),
       {}},
      {"campo repetido", pacote(esquema("u:5", completa + completa)), {}},
      {"só as completas",
       pacote(esquema("u:6", completa) + esquema("u:7", "") + esquema("u:8", completa)),
       {"u:6", "u:8"}},
      {"com declaração de tipo de documento",
       pacote(esquema("u:9", completa), "<!DOCTYPE x [<!ENTITY e 'a'>]>"),
       {}},
      {"XML mal formado", pacote(esquema("u:10", completa)).substr(0, 200), {}},
      {"vazio", "", {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    std::vector<std::string> lidos;
    for (const auto& e : ler_esquemas_extensao(caso.pacote)) lidos.push_back(e.espaco_nomes);
    EXPECT_EQ(lidos, caso.espacos);
  }
  // The texts come back unescaped, and are escaped once when written again.
  const auto lidos = ler_esquemas_extensao(pacote(esquema("u:1", completa)));
  ASSERT_EQ(lidos.size(), 1u);
  ASSERT_EQ(lidos[0].propriedades.size(), 1u);
  EXPECT_EQ(lidos[0].propriedades[0].descricao, "x < y");
  EXPECT_NE(descricao_esquemas_extensao(lidos).find(
                "<pdfaProperty:description>x &lt; y</pdfaProperty:description>"),
            std::string::npos);
}

}  // namespace
}  // namespace zavel::pdf
