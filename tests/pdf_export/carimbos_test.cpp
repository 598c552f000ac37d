/*
 * Tests aplicar_carimbos on small generated PDFs. The tests cover cancellation and the choice of
 * font: an embedded TrueType subset from a file, or Helvetica with one warning per font name. They
 * also cover one font object shared by all stamped pages, resource-name clashes, copying of shared
 * Resources, and whether the stamp joins the page's own content stream or stays in a separate one.
 * Results are saved, checked by qpdf through teste::problemas_qpdf, and read back with pdftotext,
 * pdftoppm or pdffonts. Stdout is captured because stamping writes a trace line there.
 */
#include "pdf_export/carimbos.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apoio/pdf_fixtures.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/gravar_pdf.hpp"

namespace zavel::pdf_export {
namespace {

// Tests that embed a font read this system file, so DejaVu Sans must be installed at this path.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Pages 3.. with the given keys; objects after them are `extra`.
pdf::DocumentoPdf documento(const std::vector<std::string>& paginas,
                            const std::vector<std::string>& extra = {}) {
  // Object 1 is the catalog. Object 2 is the Pages node, filled in once the kids are known. Pages
  // are numbered from 3, and extras follow them: with two pages the first extra is object 5.
  // size() + 1, taken before push_back, is the number of the page being added.
  std::vector<std::string> objetos = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (const auto& chaves : paginas) {
    kids += std::to_string(objetos.size() + 1) + " 0 R ";
    objetos.push_back("<< /Type /Page /Parent 2 0 R " + chaves + " >>");
  }
  objetos[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(paginas.size()) + " >>";
  objetos.insert(objetos.end(), extra.begin(), extra.end());
  auto doc = pdf::carregar_pdf_de_bytes(teste::pdf_de_objetos(objetos, "/Root 1 0 R"), "carimbos");
  EXPECT_TRUE(doc.ok());
  return std::move(doc).valor();
}

Pagina externa(std::uint32_t n, std::optional<Carimbo> carimbo) {
  PaginaExterno p;
  p.n = n;
  p.ficheiro = "externo.pdf";
  p.carimbo = std::move(carimbo);
  return Pagina{p};
}

Pagina base(std::uint32_t n) {
  return Pagina{PaginaBase{n, 0}};
}

Carimbo carimbo(std::string texto, std::string fonte = "Inexistente", std::string ficheiro = "") {
  Carimbo c;
  c.texto = std::move(texto);
  c.xMm = 20;
  c.yMm = 30;
  c.tamanhoPt = 12;
  c.fonte = std::move(fonte);
  c.ficheiroFonte = std::move(ficheiro);
  c.alinhamento = "esquerda";
  return c;
}

// Turns object numbers into the output page ids, generation 0. The i-th id is where the i-th entry
// of the page list ends up.
PaginasSaida ids(std::initializer_list<int> numeros) {
  PaginasSaida p;
  for (int n : numeros) p.emplace_back(n, 0);
  return p;
}

// Saves the document, requires qpdf to find no problems, and returns what pdftotext extracts in
// UTF-8.
std::string texto_extraido(QPDF& q) {
  auto bytes = pdf::gravar_pdf_em_bytes(q);
  EXPECT_TRUE(bytes.ok());
  const auto caminho = teste::gravar_temporario(*bytes, "carimbado.pdf");
  EXPECT_EQ(teste::problemas_qpdf(caminho), "");
  return teste::executar("pdftotext -enc UTF-8 '" + caminho + "' -").texto;
}

// Data decoded through all of its filters.
std::string dados_stream(QPDFObjectHandle s) {
  auto b = s.getStreamData(qpdf_dl_all);
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

// A machine without any font file.
const ResolverFonte sem_fontes = [](std::string_view) {
  return std::optional<std::filesystem::path>();
};

const std::string kA4 = "/MediaBox [0 0 595.28 841.89]";

TEST(Carimbos, SemCarimbosNadaMudaNemTestaOCancelamento) {
  auto doc = documento({kA4});
  std::atomic<bool> cancelado{true};
  const auto antes = doc.qpdf->getObjectCount();
  // Neither page has a stamp, so the call succeeds with no warnings and adds no objects, even
  // though cancellation is already requested.
  auto r = aplicar_carimbos(*doc.qpdf, {base(1), externa(2, std::nullopt)}, ids({3, 3}), cancelado);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->empty());
  EXPECT_EQ(doc.qpdf->getObjectCount(), antes);
}

TEST(Carimbos, CancelamentoTestadoEmCadaPagina) {
  auto doc = documento({kA4});
  std::atomic<bool> cancelado{true};
  // Cancellation, already set, is noticed at the stamped page.
  auto r = aplicar_carimbos(*doc.qpdf, {base(1), externa(2, carimbo("x"))}, ids({3, 3}), cancelado);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Exportação cancelada");
}

TEST(Carimbos, HelveticaComAvisoUmaVezPorNome) {
  auto doc = documento({kA4, kA4, kA4});
  std::atomic<bool> cancelado{false};
  testing::internal::CaptureStdout();
  auto r = aplicar_carimbos(
      *doc.qpdf,
      {externa(1, carimbo("Doc. 1", "FonteX")), externa(2, carimbo("Doc. 2", "fontex")),
       externa(3, carimbo("Doc. 3", "Outra"))},
      ids({3, 4, 5}), cancelado, sem_fontes);
  const auto rasto = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(r.ok()) << r.erro();
  // "FonteX" and "fontex" share one warning, quoted as first spelled. "Outra" gets its own.
  EXPECT_EQ(*r,
            (std::vector<std::string>{
                "A fonte 'FonteX' do carimbo não foi encontrada; foi usada Helvetica Type 1 sem "
                "incorporação.",
                "A fonte 'Outra' do carimbo não foi encontrada; foi usada Helvetica Type 1 sem "
                "incorporação."}));
  EXPECT_EQ(rasto.substr(0, rasto.find('\n')),
            "Aplicando carimbo p. 1 texto 'Doc. 1' pos (56.69291338582678, 85.03937007874016)");
  // The Helvetica dictionary is a single indirect object, named /F by every stamped page.
  auto fonte = doc.qpdf->getObjectByID(3, 0).getKey("/Resources").getKey("/Font").getKey("/F");
  EXPECT_EQ(fonte.getKey("/BaseFont").getName(), "/Helvetica");
  EXPECT_EQ(fonte.getKey("/Encoding").getName(), "/WinAnsiEncoding");
  EXPECT_TRUE(fonte.isIndirect());
  EXPECT_EQ(
      doc.qpdf->getObjectByID(5, 0).getKey("/Resources").getKey("/Font").getKey("/F").getObjGen(),
      fonte.getObjGen());
  const auto texto = texto_extraido(*doc.qpdf);
  for (const char* t : {"Doc. 1", "Doc. 2", "Doc. 3"})
    EXPECT_NE(texto.find(t), std::string::npos) << texto;
}

TEST(Carimbos, FonteTrueTypeIncorporadaComAcentos) {
  auto doc = documento({kA4 + " /Rotate 90"});
  std::atomic<bool> cancelado{false};
  testing::internal::CaptureStdout();
  // The file path wins over the family name "Arial".
  auto r = aplicar_carimbos(*doc.qpdf,
                            {externa(1, carimbo("Peça nº 3 — ação (cópia)", "Arial", kDejaVu))},
                            ids({3}), cancelado);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_TRUE(r->empty());
  auto fonte = doc.qpdf->getObjectByID(3, 0).getKey("/Resources").getKey("/Font").getKey("/F");
  EXPECT_EQ(fonte.getKey("/Subtype").getName(), "/TrueType");
  // A subset, named with its tag as PDF asks of subsets.
  EXPECT_THAT(fonte.getKey("/BaseFont").getName(), testing::MatchesRegex("/[A-Z]{6}\\+DejaVuSans"));
  // 224 widths cover codes 32 to 255. 'A' is 1401 units in a 2048-unit em, and 1401 * 1000 / 2048
  // = 684.08 gives 684.
  EXPECT_EQ(fonte.getKey("/Widths").getArrayNItems(), 224);
  EXPECT_EQ(fonte.getKey("/Widths").getArrayItem('A' - 32).getIntValue(),
            684);  // 1401 * 1000 / 2048
  auto descritor = fonte.getKey("/FontDescriptor");
  // 32 is the PDF nonsymbolic flag.
  EXPECT_EQ(descritor.getKey("/Flags").getIntValue(), 32);
  EXPECT_TRUE(descritor.getKey("/FontFile2").isStream());
  const auto texto = texto_extraido(*doc.qpdf);
  // The em dash is encoded as '-', so it reads back as a hyphen.
  EXPECT_NE(texto.find("Peça nº 3 - ação (cópia)"), std::string::npos) << texto;
  const auto caminho = teste::gravar_temporario(*pdf::gravar_pdf_em_bytes(*doc.qpdf), "fonte.pdf");
  const auto fontes = teste::executar("pdffonts '" + caminho + "'").texto;
  // The columns are name, type, encoding, embedded, subset and unicode map.
  EXPECT_THAT(fontes, testing::ContainsRegex("\\+DejaVuSans +TrueType +WinAnsi +yes +yes +no"));
}

// The subset of the glyphs the stamps use draws exactly as the whole font file did.
TEST(Carimbos, SubconjuntoDaFonteDesenhaComoAFonteInteira) {
  auto doc = documento({kA4, kA4});
  std::atomic<bool> cancelado{false};
  testing::internal::CaptureStdout();
  auto r = aplicar_carimbos(*doc.qpdf,
                            {externa(1, carimbo("Peça nº 3 — ação", "x", kDejaVu)),
                             externa(2, carimbo("fl. 12 (€ ½) ☃", "x", kDejaVu))},
                            ids({3, 4}), cancelado);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(r.ok()) << r.erro();
  auto descritor = doc.qpdf->getObjectByID(3, 0)
                       .getKey("/Resources")
                       .getKey("/Font")
                       .getKey("/F")
                       .getKey("/FontDescriptor");
  auto programa = descritor.getKey("/FontFile2");
  const auto inteira = teste::ler_ficheiro(kDejaVu);
  // The subset must be under a twentieth of the whole file.
  EXPECT_LT(programa.getStreamData(qpdf_dl_all)->getSize(), inteira.size() / 20);
  const auto desenho = [&](const std::string& nome) {
    const auto caminho = teste::gravar_temporario(*pdf::gravar_pdf_em_bytes(*doc.qpdf), nome);
    EXPECT_EQ(teste::problemas_qpdf(caminho), "");
    return teste::executar("pdftoppm -r 100 -gray '" + caminho + "'").texto;
  };
  const auto com_subconjunto = desenho("subconjunto.pdf");
  // Puts the whole font program back in place of the subset, with Length1 updated to its size, and
  // renders the same document again.
  programa.replaceStreamData(inteira, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  programa.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(inteira.size()));
  const auto com_fonte_inteira = desenho("inteira.pdf");
  // The size guards against an empty render, which would make the two outputs equal trivially.
  EXPECT_GT(com_subconjunto.size(), 100000u);
  EXPECT_TRUE(com_subconjunto == com_fonte_inteira);
}

// One embedded font per file and export: stamped pages share its program and descriptor.
TEST(Carimbos, UmFicheiroDeFonteIncorporadoUmaVezComUmDescritor) {
  auto doc = documento({kA4, kA4});
  std::atomic<bool> cancelado{false};
  testing::internal::CaptureStdout();
  auto r = aplicar_carimbos(
      *doc.qpdf, {externa(1, carimbo("a", "x", kDejaVu)), externa(2, carimbo("b", "x", kDejaVu))},
      ids({3, 4}), cancelado);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(r.ok()) << r.erro();
  auto fonte = [&](int pagina) {
    return doc.qpdf->getObjectByID(pagina, 0).getKey("/Resources").getKey("/Font").getKey("/F");
  };
  auto descritor = [&](int pagina) { return fonte(pagina).getKey("/FontDescriptor"); };
  // One font dictionary too, named by both pages rather than written into each.
  EXPECT_TRUE(fonte(3).isIndirect());
  EXPECT_EQ(fonte(3).getObjGen(), fonte(4).getObjGen());
  EXPECT_EQ(descritor(3).getObjGen(), descritor(4).getObjGen());
  EXPECT_EQ(descritor(3).getKey("/FontFile2").getObjGen(),
            descritor(4).getKey("/FontFile2").getObjGen());
}

TEST(Carimbos, FonteProcuradaPeloNomeQuandoOFicheiroFalha) {
  struct Caso {
    std::string ficheiro;
    const char* base_font;
  };
  // A folder, a missing file, a file that is no font and a path holding a NUL (whose part
  // before the NUL is a font) all fall back to the family name.
  for (const auto& c :
       {Caso{"/tmp", "/LiberationSans"}, Caso{"/nao/existe.ttf", "/LiberationSans"},
        Caso{"/etc/hostname", "/LiberationSans"},
        Caso{std::string(kDejaVu) + std::string(1, '\0') + ".ttf", "/LiberationSans"},
        Caso{kDejaVu, "/DejaVuSans"}}) {
    auto doc = documento({kA4});
    std::atomic<bool> cancelado{false};
    testing::internal::CaptureStdout();
    auto r = aplicar_carimbos(*doc.qpdf, {externa(1, carimbo("x", "Arial", c.ficheiro))}, ids({3}),
                              cancelado);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r.ok()) << r.erro();
    auto fonte = doc.qpdf->getObjectByID(3, 0).getKey("/Resources").getKey("/Font").getKey("/F");
    EXPECT_THAT(fonte.getKey("/BaseFont").getName(),
                testing::EndsWith(std::string("+") + (c.base_font + 1)))
        << c.ficheiro;
  }
}

// The stamp's font takes a short resource name, or a longer one where the page's own fonts
// already use the short one: the page's font keeps its name and its text its font.
TEST(Carimbos, NomeDaFonteDoCarimboNaoColideComAsDaPagina) {
  struct Caso {
    std::string propria;  // the page's own font
    const char* recurso;
  };
  for (const auto& c : {Caso{"/F1", "/F"}, Caso{"/F", "/FCarimbo"}}) {
    // The page is object 3 and the Courier font is object 4.
    auto doc = documento({kA4 + " /Resources << /Font << " + c.propria + " 4 0 R >> >>"},
                         {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"});
    std::atomic<bool> cancelado{false};
    testing::internal::CaptureStdout();
    auto r = aplicar_carimbos(*doc.qpdf, {externa(1, carimbo("Doc. 1"))}, ids({3}), cancelado,
                              sem_fontes);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r.ok()) << r.erro();
    auto pagina = doc.qpdf->getObjectByID(3, 0);
    auto fontes = pagina.getKey("/Resources").getKey("/Font");
    EXPECT_EQ(fontes.getKey(c.recurso).getKey("/BaseFont").getName(), "/Helvetica") << c.recurso;
    EXPECT_EQ(fontes.getKey(c.propria).getObjGen(), QPDFObjGen(4, 0)) << c.recurso;
    EXPECT_NE(dados_stream(pagina.getKey("/Contents")).find(std::string(c.recurso) + " 12 Tf"),
              std::string::npos)
        << c.recurso;
  }
}

TEST(Carimbos, RecursosPartilhadosSaoCopiadosEConteudosEnvolvidos) {
  // Pages 3, 4 and 5. Object 6 is a Resources dictionary shared by pages 3 and 4, objects 7 and 8
  // are empty streams, and object 9 is Courier. Page 3 has no Contents. Page 4, unstamped, draws
  // 7, and page 5 draws [7 8].
  auto doc = documento({kA4 + " /Resources 6 0 R", kA4 + " /Resources 6 0 R /Contents 7 0 R",
                        kA4 + " /Contents [7 0 R 8 0 R]"},
                       {"<< /Font << /F1 9 0 R >> >>", "<< /Length 0 >>\nstream\n\nendstream",
                        "<< /Length 0 >>\nstream\n\nendstream",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"});
  QPDF& q = *doc.qpdf;
  std::atomic<bool> cancelado{false};
  testing::internal::CaptureStdout();
  auto r = aplicar_carimbos(
      q, {externa(1, carimbo("a")), externa(2, std::nullopt), externa(3, carimbo("c"))},
      ids({3, 4, 5}), cancelado);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(r.ok()) << r.erro();
  // The shared Resources object keeps its one font; the stamped page has its own copy.
  EXPECT_FALSE(q.getObjectByID(6, 0).getKey("/Font").hasKey("/F"));
  EXPECT_EQ(q.getObjectByID(4, 0).getKey("/Resources").getObjGen(), QPDFObjGen(6, 0));
  auto recursos = q.getObjectByID(3, 0).getKey("/Resources");
  EXPECT_FALSE(recursos.isIndirect());
  EXPECT_TRUE(recursos.getKey("/Font").hasKey("/F1"));
  EXPECT_TRUE(recursos.getKey("/Font").hasKey("/F"));

  const auto dados = dados_stream;
  // No Contents: one stream, the stamp.
  auto c1 = q.getObjectByID(3, 0).getKey("/Contents");
  ASSERT_TRUE(c1.isStream());
  EXPECT_EQ(dados(c1).substr(0, 4), "1 g ");
  EXPECT_NE(dados(c1).find("/F 12 Tf"), std::string::npos);
  // An array whose stream 7 another page also draws: its elements between q and Q.
  auto c3 = q.getObjectByID(5, 0).getKey("/Contents");
  // The five items are q, stream 7, stream 8, Q and the stamp, because page 4 also draws stream 7.
  ASSERT_EQ(c3.getArrayNItems(), 5);
  EXPECT_EQ(c3.getArrayItem(1).getObjGen(), QPDFObjGen(7, 0));
  EXPECT_EQ(c3.getArrayItem(2).getObjGen(), QPDFObjGen(8, 0));
  // The unstamped page is untouched.
  EXPECT_EQ(q.getObjectByID(4, 0).getKey("/Contents").getObjGen(), QPDFObjGen(7, 0));
}

// A stream of hex digits, decoded by an ASCIIHexDecode filter.
std::string stream_hex(const std::string& conteudo) {
  static const char digitos[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : conteudo) {
    hex += digitos[c >> 4];
    hex += digitos[c & 15];
  }
  hex += '>';
  return "<< /Length " + std::to_string(hex.size()) + " /Filter /ASCIIHexDecode >>\nstream\n" +
         hex + "\nendstream";
}

// No filter unless `chaves` declares one, which the bytes need not satisfy.
std::string stream_simples(const std::string& conteudo, const std::string& chaves = "") {
  return "<< /Length " + std::to_string(conteudo.size()) + chaves + " >>\nstream\n" + conteudo +
         "\nendstream";
}

// With two pages (3 and 4) and five extras (5 to 9), object 9 is kHelvetica. The two empty
// dictionaries in the extras are there to put it at that number.
const std::string kFonteF1 = " /Resources << /Font << /F1 9 0 R >> >>";
const std::string kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// The stamp goes into the page's own content stream, after the page's drawing, when no other
// page draws that stream and it decodes without loss; else the streams stay apart,
// untouched, as [q, drawing, Q, stamp].
TEST(Carimbos, CarimboNoProprioConteudoDaPaginaQuandoPossivel) {
  struct Caso {
    const char* nome;
    std::string contents_p3;
    std::string contents_p4;
    std::string stream5;
    std::string stream6;
    bool junta;
    std::string desenho;  // the page's own drawing once decoded and joined
  };
  const std::string texto = "BT /F1 12 Tf 72 700 Td (original) Tj ET";
  const Caso casos[] = {
      {"stream próprio com filtro", "/Contents 5 0 R", "", stream_hex(texto), stream_simples(""),
       true, texto + "\n"},
      // A drawing that ends its last line gets no second line feed.
      {"stream que acaba em fim de linha", "/Contents 5 0 R", "", stream_hex(texto + "\n"),
       stream_simples(""), true, texto + "\n"},
      // Split at a token boundary, the first part ending without white space.
      {"dois streams próprios", "/Contents [5 0 R 6 0 R]", "",
       stream_simples("BT /F1 12 Tf 72 700 Td"), stream_hex("(original) Tj ET"), true,
       "BT /F1 12 Tf 72 700 Td\n(original) Tj ET\n"},
      {"stream partilhado com outra página", "/Contents 5 0 R", "/Contents 5 0 R",
       stream_simples(texto), stream_simples(""), false, ""},
      // Another object with the same bytes: the save keeps one of the two.
      {"gémeo noutra página", "/Contents 5 0 R", "/Contents 6 0 R", stream_simples(texto),
       stream_simples(texto), false, ""},
      {"parte partilhada de um array", "/Contents [5 0 R 6 0 R]", "/Contents 6 0 R",
       stream_simples(texto), stream_simples(""), false, ""},
      {"filtro desconhecido", "/Contents 5 0 R", "", stream_simples(texto, " /Filter /XyzDecode"),
       stream_simples(""), false, ""},
      {"dados danificados", "/Contents 5 0 R", "",
       stream_simples("nao e zlib", " /Filter /FlateDecode"), stream_simples(""), false, ""},
  };
  for (const auto& c : casos) {
    auto doc = documento({kA4 + kFonteF1 + " " + c.contents_p3, kA4 + " " + c.contents_p4},
                         {c.stream5, c.stream6, "<< >>", "<< >>", kHelvetica});
    QPDF& q = *doc.qpdf;
    // The raw bytes before stamping, compared when the streams stay apart.
    const auto bruto5 = q.getObjectByID(5, 0).getRawStreamData();
    std::atomic<bool> cancelado{false};
    testing::internal::CaptureStdout();
    auto r =
        aplicar_carimbos(q, {externa(1, carimbo("Doc. 7"))}, ids({3, 4}), cancelado, sem_fontes);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(r.ok()) << c.nome << ": " << r.erro();
    auto conteudos = q.getObjectByID(3, 0).getKey("/Contents");
    if (c.junta) {
      ASSERT_TRUE(conteudos.isStream()) << c.nome;
      EXPECT_EQ(conteudos.getObjGen(), QPDFObjGen(5, 0)) << c.nome;
      const auto tudo = dados_stream(conteudos);
      // A drawing that changes no state is not enclosed in q/Q.
      EXPECT_EQ(tudo.substr(0, c.desenho.size() + 4), c.desenho + "1 g ") << c.nome;
      EXPECT_NE(tudo.find("(Doc. 7) Tj"), std::string::npos) << c.nome;
      const auto extraido = texto_extraido(q);
      EXPECT_NE(extraido.find("original"), std::string::npos) << c.nome << ": " << extraido;
      EXPECT_NE(extraido.find("Doc. 7"), std::string::npos) << c.nome << ": " << extraido;
    } else {
      ASSERT_TRUE(conteudos.isArray()) << c.nome;
      const auto itens = conteudos.getArrayAsVector();
      ASSERT_GE(itens.size(), 4u) << c.nome;
      EXPECT_EQ(dados_stream(itens.front()), "q\n") << c.nome;
      EXPECT_EQ(itens[1].getObjGen(), QPDFObjGen(5, 0)) << c.nome;
      EXPECT_EQ(dados_stream(itens[itens.size() - 2]), "Q\n") << c.nome;
      EXPECT_NE(dados_stream(itens.back()).find("(Doc. 7) Tj"), std::string::npos) << c.nome;
      // The stream the page drew keeps its bytes and its filter.
      const auto depois = q.getObjectByID(5, 0).getRawStreamData();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(depois->getBuffer()), depois->getSize()),
                std::string(reinterpret_cast<const char*>(bruto5->getBuffer()), bruto5->getSize()))
          << c.nome;
    }
  }
}

// Joined into the page's stream or kept apart, the stamped page looks and reads the same,
// whether the page's drawing leaves its state changed (then enclosed in q/Q) or not.
TEST(Carimbos, ConteudoJuntoDesenhaComoStreamsSeparados) {
  // The first drawing leaves its colour and matrix changed, so it must be enclosed in q/Q. The
  // second restores its own state, so it is not enclosed.
  for (const std::string desenho :
       {"0 0 1 rg 1 0 0 1 40 40 cm 50 60 400 500 re f BT /F1 14 Tf 60 650 Td (pagina) Tj ET",
        "q 0 0 1 rg 50 60 400 500 re f Q BT /F1 14 Tf 60 650 Td (pagina) Tj ET"}) {
    const auto carimbada = [&](bool partilhado, const std::string& nome) {
      auto doc = documento(
          {kA4 + kFonteF1 + " /Contents 5 0 R", kA4 + (partilhado ? " /Contents 5 0 R" : "")},
          {stream_simples(desenho), "<< >>", "<< >>", "<< >>", kHelvetica});
      std::atomic<bool> cancelado{false};
      Carimbo c = carimbo("Doc. 3 - fl. 12 (cópia)", "x", kDejaVu);
      c.alinhamento = "direita";
      testing::internal::CaptureStdout();
      auto r = aplicar_carimbos(*doc.qpdf, {externa(1, c)}, ids({3, 4}), cancelado);
      testing::internal::GetCapturedStdout();
      EXPECT_TRUE(r.ok()) << r.erro();
      auto conteudo = doc.qpdf->getObjectByID(3, 0).getKey("/Contents");
      EXPECT_EQ(conteudo.isArray(), partilhado);
      if (!partilhado) {
        // The joined stream starts with "q" exactly when the drawing changes the state, which is
        // the drawing that does not begin with q.
        EXPECT_EQ(dados_stream(conteudo).substr(0, 2) == "q\n", desenho[0] != 'q') << desenho;
      }
      const auto caminho = teste::gravar_temporario(*pdf::gravar_pdf_em_bytes(*doc.qpdf), nome);
      EXPECT_EQ(teste::problemas_qpdf(caminho), "");
      // Page 1 only, as a grey-free raster at 110 dpi, followed by its text in layout; the two
      // forms must match byte for byte.
      return teste::executar("pdftoppm -f 1 -l 1 -r 110 '" + caminho + "'").texto +
             teste::executar("pdftotext -f 1 -l 1 -layout '" + caminho + "' -").texto;
    };
    const auto junto = carimbada(false, "junto.pdf");
    const auto separado = carimbada(true, "separado.pdf");
    EXPECT_GT(junto.size(), 100000u);
    EXPECT_TRUE(junto == separado) << desenho;
  }
}

TEST(Carimbos, Erros) {
  struct Caso {
    std::string pagina;
    Carimbo c;
    std::string erro;
  };
  Carimbo largo = carimbo(std::string(200, 'M'));
  Carimbo torto = carimbo("a");
  torto.alinhamento = "middle";
  // 200 capital Ms are too wide for A4. Placement errors carry the page number, while errors in
  // Contents, Resources or the box come without it.
  const Caso casos[] = {
      {kA4, largo,
       "Carimbo da página 1: O carimbo não cabe na caixa visível com a margem de segurança de 10 "
       "mm"},
      {kA4, torto, "Carimbo da página 1: Alinhamento desconhecido: middle"},
      {kA4 + " /Contents 5", carimbo("a"), "A página tem um objeto Contents inválido"},
      {kA4 + " /Resources 7", carimbo("a"), "Era esperado um dicionário PDF"},
      {"/MediaBox [0 0 1]", carimbo("a"), "MediaBox inválida"},
  };
  for (const auto& c : casos) {
    auto doc = documento({c.pagina});
    std::atomic<bool> cancelado{false};
    testing::internal::CaptureStdout();
    auto r = aplicar_carimbos(*doc.qpdf, {externa(1, c.c)}, ids({3}), cancelado);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(r.ok()) << c.pagina;
    EXPECT_EQ(r.erro(), c.erro) << c.pagina;
  }
}

TEST(CarregarFonteCarimbo, FicheirosQueNaoSaoFontes) {
  // An empty input, plain text and the first 100 bytes of a real font are all rejected.
  EXPECT_FALSE(carregar_fonte_carimbo("").ok());
  EXPECT_FALSE(carregar_fonte_carimbo("não é uma fonte").ok());
  auto dejavu = teste::ler_ficheiro(kDejaVu);
  EXPECT_FALSE(carregar_fonte_carimbo(dejavu.substr(0, 100)).ok());
  auto f = carregar_fonte_carimbo(dejavu);
  ASSERT_TRUE(f.ok()) << f.erro();
  EXPECT_EQ(f->nome, "DejaVuSans");
  EXPECT_EQ(f->larguras.size(), 224u);
  // Codes without a character take the width of '?'.
  EXPECT_EQ(f->larguras[0x81 - 32], f->larguras['?' - 32]);
}

}  // namespace
}  // namespace zavel::pdf_export
