/*
 * Runs exportar_manifesto end to end on small PDFs written into a fresh temporary folder for each
 * test. The fixture builds manifests whose pages are numbered by position, runs the export with
 * stdout captured and discarded, and records each progress report. Successful runs are checked
 * through the returned result, the output reopened with qpdf, the external tools pdfinfo,
 * pdftotext and qpdf, and the PDF/A checker when it gives a result. Refused runs are checked by
 * their exact error text and by the output file, or any other new file, being absent.
 */
#include "pdf_export/exportar_manifesto.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "apoio/fontes_montadas.hpp"
#include "apoio/pdf_fixtures.hpp"
#include "apoio/verificador_pdfa.hpp"
#include "pdf/analise_pdf.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/ficheiro_fonte.hpp"
#include "pdf_export/importacao_pdf.hpp"

namespace zavel::pdf_export {
namespace {

namespace fs = std::filesystem;

// In points: 210 mm × 72 / 25.4 = 595.28 and 297 mm gives 841.89, so this is an A4 page.
const std::string kA4 = "/MediaBox [0 0 595.28 841.89]";

// A PDF whose pages carry the given keys (content "(p{i}) Tj" so pages can be told apart);
// `catalogo_extra` goes into the catalog, `extra` objects follow the pages.
std::string pdf_paginas(const std::vector<std::string>& paginas,
                        const std::string& catalogo_extra = "",
                        const std::vector<std::string>& extra = {},
                        const std::string& raiz_extra = "") {
  // Object 1 is the catalog and object 2 the page tree root, left empty until the kids are known.
  std::vector<std::string> objetos = {"<< /Type /Catalog /Pages 2 0 R " + catalogo_extra + " >>",
                                      ""};
  std::string kids;
  // Page i is object 3 + 2i and its content 4 + 2i, so the `extra` objects are numbered from 3 +
  // 2n. With two pages that gives 3 to 6 and one extra OCG as 7, matching "7 0 R" in
  // ExportacaoCompleta.
  const std::size_t primeira = 3;
  for (std::size_t i = 0; i < paginas.size(); ++i) {
    kids += std::to_string(primeira + 2 * i) + " 0 R ";
    objetos.push_back("<< /Type /Page /Parent 2 0 R /Contents " +
                      std::to_string(primeira + 2 * i + 1) + " 0 R " + paginas[i] + " >>");
    const std::string conteudo = "BT /F1 12 Tf 72 720 Td (p" + std::to_string(i) + ") Tj ET";
    // Length counts only the content, not the newlines around it.
    objetos.push_back("<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo +
                      "\nendstream");
  }
  // The tree root is filled in last, when every kid reference and the count are known;
  // `raiz_extra` lets a test put inheritable keys on it.
  objetos[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(paginas.size()) +
               " " + raiz_extra + " >>";
  objetos.insert(objetos.end(), extra.begin(), extra.end());
  return teste::pdf_de_objetos(objetos, "/Root 1 0 R");
}

// A 10 pt stamp in DejaVu Sans, aligned right, `margem` mm from the right and top edges.
Carimbo carimbo_dejavu(const std::string& texto, double margem) {
  return Carimbo{texto, margem, margem, 10, "DejaVu Sans", "", "", "direita", std::nullopt};
}

// Each test gets its own temporary folder holding base.pdf, three A4 pages.
class ExportarManifesto : public testing::Test {
 protected:
  std::string ficheiro(const std::string& nome, const std::string& bytes) {
    const auto caminho = (pasta_ / nome).string();
    teste::escrever_ficheiro(caminho, bytes);
    return caminho;
  }

  // The output goes into a "saida" subfolder that nothing here creates, so a refused export can be
  // seen to leave no folder behind.
  Manifesto manifesto(std::vector<Pagina> paginas) {
    Manifesto m;
    m.versao = VERSAO_MANIFESTO;
    m.saida = (pasta_ / "saida" / "final.pdf").string();
    m.metadados = pdf::Metadados{"Processo", "Autor", "Assunto", {"a"}, "pt-PT", "zavel"};
    m.paginasBase = base_;
    // Pagina holds a variant, so std::visit reaches the `n` of whichever kind it holds; pages are
    // numbered from 1 in list order.
    for (std::size_t i = 0; i < paginas.size(); ++i) {
      std::visit([&](auto& p) { p.n = static_cast<std::uint32_t>(i + 1); }, paginas[i].conteudo);
    }
    m.paginas = std::move(paginas);
    return m;
  }

  Pagina base(std::uint32_t indice) { return Pagina{PaginaBase{0, indice}}; }
  // Every external page is declared as 210 × 297 mm.
  Pagina externa(const std::string& ficheiro, std::uint32_t indice, std::optional<Carimbo> c = {}) {
    PaginaExterno p;
    p.ficheiro = ficheiro;
    p.paginaOrigem = indice;
    p.larguraMm = 210;
    p.alturaMm = 297;
    p.carimbo = std::move(c);
    return Pagina{p};
  }

  // The cancel flag is set before the call, so a cancelled run is seen from its first check. Each
  // report is kept as "index phase fraction"; std::to_string writes six decimals, so 0.05 becomes
  // "0.050000".
  Resultado<ResultadoExportacaoPdf> exportar(const Manifesto& m, bool cancelar = false) {
    cancelado_ = cancelar;
    fases_.clear();
    testing::internal::CaptureStdout();
    auto r = exportar_manifesto(
        m, cancelado_,
        [this](std::size_t i, std::string_view fase, double fracao) {
          fases_.push_back(std::to_string(i) + " " + std::string(fase) + " " +
                           std::to_string(fracao));
        },
        0);
    // The export prints a trace on stdout; it is captured here only so it stays out of the test
    // log.
    testing::internal::GetCapturedStdout();
    return r;
  }

  // Declared before base_: members are initialised in declaration order, and base_'s initialiser
  // calls ficheiro, which needs pasta_.
  teste::PastaTemporaria pasta_;
  std::string base_ = ficheiro("base.pdf", pdf_paginas({kA4, kA4, kA4}));
  std::atomic<bool> cancelado_{false};
  std::vector<std::string> fases_;
};

TEST_F(ExportarManifesto, ExportacaoCompleta) {
  // External file: a rotated page that inherits MediaBox and Rotate from its page-tree node,
  // and optional content; a second file with optional content of its own.
  const auto ext1 =
      ficheiro("ext1.pdf",
               pdf_paginas({"/Rotate 90", ""},
                           "/OCProperties << /OCGs [7 0 R] /D << /ON [7 0 R] /Order [7 0 R] >> >>",
                           {"<< /Type /OCG /Name (Camada 1) >>"}, "/MediaBox [0 0 612 792]"));
  // Here the catalog names its optional content by reference (object 5), and its D carries an
  // empty OFF and a Name.
  const auto ext2 = ficheiro(
      "ext2.pdf", pdf_paginas({kA4}, "/OCProperties 5 0 R",
                              {"<< /OCGs [6 0 R] /D << /ON [6 0 R] /OFF [] /Name (outra) >> >>",
                               "<< /Type /OCG /Name (Camada 2) >>"}));
  const Carimbo c = carimbo_dejavu("Doc. 2", 20);
  // Six places: base page 0 first and last, both ext1 pages (the first stamped), base page 2 and
  // ext2's only page.
  auto m = manifesto(
      {base(0), externa(ext1, 0, c), externa(ext1, 1), base(2), externa(ext2, 0), base(0)});
  m.marcadores = {Marcador{"Índice", 1, 1, 0}, Marcador{"Documento 2", 2, 2, 10}};
  // From place 1 to place 2, on a 20, 30, 100, 8 rectangle in mm; the annotation check below
  // expects it on the first page and pointing at the second.
  m.ligacoesIndice = {LigacaoIndice{1, {20, 30, 100, 8}, 2}};

  auto r = exportar(m);
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(r->caminho, m.saida);
  EXPECT_EQ(r->paginas, 6u);
  EXPECT_EQ(r->tamanhoBytes, fs::file_size(m.saida));
  EXPECT_EQ(r->conformidade, "PDF com avisos");
  ASSERT_EQ(r->avisos.size(), 3u);
  EXPECT_EQ(r->avisos[0], "PDF externo " + ext1 +
                              " preservado sem rasterização; conformidade PDF/A de fontes e "
                              "transparências não verificada.");
  EXPECT_EQ(r->avisos[2],
            "Conformidade PDF/A-2b não certificada; PDFs de origem e respetivas "
            "fontes/transparências não foram validados por veraPDF.");
  // Progress goes through five phases at 0.05, 0.55, 0.72, 0.90 and 1.0, in that order.
  EXPECT_EQ(fases_,
            (std::vector<std::string>{"0 a-ler-pdfs 0.050000", "0 a-adicionar-carimbos 0.550000",
                                      "0 a-criar-indice 0.720000", "0 a-gravar 0.900000",
                                      "0 concluida 1.000000"}));

  EXPECT_EQ(teste::problemas_qpdf(m.saida), "");
  const auto info = teste::executar("pdfinfo '" + m.saida + "'").texto;
  EXPECT_EQ(teste::campo_pdfinfo(info, "Pages"), "6") << info;
  EXPECT_EQ(teste::campo_pdfinfo(info, "Title"), "Processo") << info;
  const auto texto = teste::executar("pdftotext '" + m.saida + "' -").texto;
  EXPECT_NE(texto.find("Doc. 2"), std::string::npos) << texto;

  auto bytes = teste::ler_ficheiro(m.saida);
  EXPECT_TRUE(pdf::analisar_pdf_bytes(bytes).pdfa);
  auto doc = pdf::carregar_pdf_de_bytes(bytes, "saida");
  ASSERT_TRUE(doc.ok());
  QPDF& q = *doc->qpdf;
  auto paginas = q.getAllPages();
  ASSERT_EQ(paginas.size(), 6u);
  // The base's first page used twice: its second place holds a copy of the page sharing its
  // content, so the page tree stays a tree and each place gets only its own stamp and links.
  EXPECT_NE(paginas[0].getObjGen(), paginas[5].getObjGen());
  EXPECT_EQ(paginas[0].getKey("/Contents").getObjGen(), paginas[5].getKey("/Contents").getObjGen());
  EXPECT_FALSE(paginas[5].hasKey("/Annots"));
  auto raiz = q.getRoot().getKey("/Pages");
  // All pages hang directly from the root node, so the output tree has one level.
  for (auto& p : paginas) EXPECT_EQ(p.getKey("/Parent").getObjGen(), raiz.getObjGen());
  // Inherited attributes written on the page itself.
  EXPECT_EQ(paginas[1].getKey("/MediaBox").unparse(), "[ 0 0 612 792 ]");
  EXPECT_EQ(paginas[1].getKey("/Rotate").getIntValue(), 90);
  EXPECT_EQ(paginas[2].getKey("/MediaBox").unparse(), "[ 0 0 612 792 ]");
  EXPECT_FALSE(paginas[2].hasKey("/Rotate"));
  // Outline and link.
  auto contornos = q.getRoot().getKey("/Outlines");
  // Two bookmarks, so the outline count is 2.
  EXPECT_EQ(contornos.getKey("/Count").getIntValue(), 2);
  EXPECT_EQ(q.getRoot().getKey("/PageMode").getName(), "/UseOutlines");
  auto annots = paginas[0].getKey("/Annots");
  ASSERT_EQ(annots.getArrayNItems(), 1);
  EXPECT_EQ(annots.getArrayItem(0).getKey("/Dest").getArrayItem(0).getObjGen(),
            paginas[1].getObjGen());
  // Optional content of both files; the first file's D whole, the other's ON appended.
  auto oc = q.getRoot().getKey("/OCProperties");
  ASSERT_EQ(oc.getKey("/OCGs").getArrayNItems(), 2);
  auto d = oc.getKey("/D");
  // Besides the merged ON, OFF stays empty and no Name is carried over from ext2's D.
  EXPECT_EQ(d.getKey("/ON").getArrayNItems(), 2);
  EXPECT_EQ(d.getKey("/Order").getArrayNItems(), 1);
  EXPECT_EQ(d.getKey("/OFF").getArrayNItems(), 0);
  EXPECT_FALSE(d.hasKey("/Name"));
}

TEST_F(ExportarManifesto, FicheiroBaseUsadoTambemComoExterno) {
  // The same file as the base, spelled with "//." in its path.
  const std::string outra_forma = fs::path(base_).parent_path().string() + "//./base.pdf";
  auto r = exportar(manifesto({base(0), externa(outra_forma, 1)}));
  ASSERT_TRUE(r.ok()) << r.erro();
  // One warning only, where ExportacaoCompleta, with two separate external files, gets three.
  EXPECT_EQ(r->avisos.size(), 1u);
}

TEST_F(ExportarManifesto, SemConteudoOpcionalNaoHaOCProperties) {
  // One base page, no external file and no bookmarks: the catalog gets neither optional content
  // nor an outline.
  auto m = manifesto({base(1)});
  ASSERT_TRUE(exportar(m).ok());
  auto doc = pdf::carregar_pdf_de_bytes(teste::ler_ficheiro(m.saida), "saida");
  EXPECT_FALSE(doc->qpdf->getRoot().hasKey("/OCProperties"));
  EXPECT_FALSE(doc->qpdf->getRoot().hasKey("/Outlines"));
}

TEST_F(ExportarManifesto, ReferenciaPendenteImportadaComoNula) {
  // Object 99 does not exist in this file, yet the export succeeds and qpdf finds nothing wrong in
  // the output.
  const auto ext = ficheiro("pendente.pdf", pdf_paginas({kA4 + " /Extra 99 0 R"}));
  auto m = manifesto({externa(ext, 0)});
  auto r = exportar(m);
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(teste::problemas_qpdf(m.saida), "");
}

TEST_F(ExportarManifesto, Erros) {
  // Only the second page is Letter; base(0) uses the A4 first page, yet the base is refused. 612
  // pt × 25.4 / 72 = 215.90 mm and 792 pt = 279.40 mm, as in the message.
  const auto carta = ficheiro("carta.pdf", pdf_paginas({kA4, "/MediaBox [0 0 612 792]"}));
  // A4 turned sideways is refused too: the width must be the short side.
  const auto deitada = ficheiro("deitada.pdf", pdf_paginas({"/MediaBox [0 0 841.89 595.28]"}));
  // A MediaBox with three numbers instead of four.
  const auto sem_caixa = ficheiro("semcaixa.pdf", pdf_paginas({"/MediaBox [0 0 595]"}));
  const auto lixo = ficheiro("lixo.pdf", "isto não é um PDF");
  const auto vazio =
      ficheiro("vazio.pdf", teste::pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R >>",
                                                   "<< /Type /Pages /Kids [] /Count 0 >>"},
                                                  "/Root 1 0 R"));
  // A folder named where a PDF is expected.
  const auto pasta = (fs::path(base_).parent_path() / "uma_pasta").string();
  fs::create_directories(pasta);
  const auto claro = ficheiro("claro.pdf", pdf_paginas({kA4}));
  const auto encriptado = (fs::path(base_).parent_path() / "cifrado.pdf").string();
  // Makes an encrypted copy of claro.pdf with qpdf's 256-bit encryption; the test stops if qpdf
  // fails.
  ASSERT_EQ(
      teste::executar("qpdf --encrypt '' dono 256 -- '" + claro + "' '" + encriptado + "'").codigo,
      0);
  const auto inexistente = (fs::path(base_).parent_path() / "nao-existe.pdf").string();

  struct Caso {
    std::string base;
    std::vector<Pagina> paginas;
    std::string erro;
  };
  const Caso casos[] = {
      {carta, {base(0)}, "PDF base não está em A4 (215.90x279.40 mm)"},
      {deitada, {base(0)}, "PDF base não está em A4 (297.00x210.00 mm)"},
      {sem_caixa, {base(0)}, "PDF base não está em A4 (MediaBox inválida: MediaBox inválida)"},
      {base_, {base(3)}, "Página de origem 3 inexistente no ficheiro " + base_},
      {base_, {externa(claro, 1)}, "Página de origem 1 inexistente no ficheiro " + claro},
      {base_,
       {externa(encriptado, 0)},
       "O PDF " + encriptado +
           " está encriptado e não pode ser importado sem alterar os bytes originais."},
      {base_, {externa(vazio, 0)}, "O PDF " + vazio + " não contém páginas"},
      {base_,
       {externa(inexistente, 0)},
       "Não foi possível abrir o PDF " + inexistente + ": No such file or directory"},
      {base_, {externa(pasta, 0)}, "Não foi possível abrir o PDF " + pasta + ": Is a directory"},
  };
  // Every case must give its exact text and leave no output file.
  for (const auto& c : casos) {
    auto m = manifesto(c.paginas);
    m.paginasBase = c.base;
    auto r = exportar(m);
    ASSERT_FALSE(r.ok()) << c.erro;
    EXPECT_EQ(r.erro(), c.erro);
    EXPECT_FALSE(fs::exists(m.saida)) << c.erro;
  }
  // The text after the prefix comes from the PDF parser, so only the prefix is compared.
  auto m = manifesto({externa(lixo, 0)});
  auto r = exportar(m);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro().rfind("Não foi possível abrir o PDF " + lixo + ": ", 0), 0u) << r.erro();
}

// Finite positions that in points no PDF number holds came out as "/XYZ null -inf null" or
// "/Rect [inf -inf inf -inf]" with success: the manifest is refused and nothing is written.
TEST_F(ExportarManifesto, PosicoesQueUmPdfNaoGuardaRecusadasSemEscrever) {
  struct Caso {
    std::vector<Marcador> marcadores;
    std::vector<LigacaoIndice> ligacoes;
    std::string erro;
  };
  const Caso casos[] = {
      {{Marcador{"Longe", 1, 1, 1e308}}, {}, "Posição inválida no marcador Longe"},
      {{Marcador{"Longe", 1, 1, 1e20}}, {}, "Posição inválida no marcador Longe"},
      {{}, {LigacaoIndice{1, {1e308, 0, 10, 10}, 1}}, "Ligação do índice inválida"},
      {{}, {LigacaoIndice{1, {0, 0, 10, 1e20}, 1}}, "Ligação do índice inválida"},
  };
  for (const auto& c : casos) {
    auto m = manifesto({base(0)});
    m.marcadores = c.marcadores;
    m.ligacoesIndice = c.ligacoes;
    auto r = exportar(m);
    ASSERT_FALSE(r.ok()) << c.erro;
    EXPECT_EQ(r.erro(), c.erro);
    EXPECT_FALSE(fs::exists(m.saida)) << c.erro;
    // Only base.pdf remains: no output folder, output file or temporary was created.
    EXPECT_EQ(teste::nomes_em(pasta_.caminho()), std::vector<std::string>{"base.pdf"});
  }
}

// DejaVu Sans with no height above or below its baseline (hhea and OS/2 say 0): with an
// empty text a stamp in it fits any page at any size, so the size alone bounds what the
// drawing writes.
std::string fonte_sem_altura() {
  // Needs DejaVu Sans installed at this system path.
  auto dejavu = pdf::FicheiroFonte::de_bytes(
      teste::ler_ficheiro("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  EXPECT_TRUE(dejavu.ok());
  std::string hhea = dejavu->tabela("hhea");
  std::string os2 = dejavu->tabela("OS/2");
  hhea.replace(4, 4, 4, '\0');  // ascender, descender
  os2.replace(68, 4, 4, '\0');  // typographic ascender, descender
  os2.replace(74, 4, 4, '\0');  // Windows ascent, descent
  return teste::fonte_com_tabelas(dejavu->bytes(), {{"hhea", hhea}, {"OS/2", os2}});
}

// A size just inside what a PDF number holds is drawn and read back clean; a larger one came
// out as a 31-digit font size with success, and is now refused before anything is written.
TEST_F(ExportarManifesto, TamanhoDeCarimboAteOLimiteDeUmNumeroPdf) {
  // The font is given by file with its own family name, so the stamp does not depend on installed
  // fonts.
  const auto fonte = ficheiro("sem-altura.ttf", fonte_sem_altura());
  const auto externo = ficheiro("externo.pdf", pdf_paginas({kA4}));
  struct Caso {
    double tamanho;
    std::string erro;
  };
  for (const auto& c :
       {Caso{2147483572.0, ""}, Caso{1e30, "Posição ou tamanho de carimbo inválido na página 2"}}) {
    auto m = manifesto({base(0), externa(externo, 0,
                                         Carimbo{"", 20, 20, c.tamanho, "Sem Altura", fonte, "",
                                                 "esquerda", std::nullopt})});
    // The output folder is removed before each case, so one case's output cannot answer for the
    // next.
    fs::remove_all(fs::path(m.saida).parent_path());
    auto r = exportar(m);
    if (!c.erro.empty()) {
      ASSERT_FALSE(r.ok()) << c.tamanho;
      EXPECT_EQ(r.erro(), c.erro);
      EXPECT_FALSE(fs::exists(m.saida));
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.erro();
    EXPECT_EQ(teste::problemas_qpdf(m.saida), "");
    auto saida = pdf::carregar_pdf_de_bytes(teste::ler_ficheiro(m.saida), "saida");
    ASSERT_TRUE(saida.ok());
    std::string desenho;
    // The second page is the stamped external one.
    auto pagina = saida->qpdf->getAllPages()[1];
    for (auto& stream : pagina.getPageContents()) {
      auto dados = stream.getStreamData(qpdf_dl_all);
      desenho.append(reinterpret_cast<const char*>(dados->getBuffer()), dados->getSize());
    }
    EXPECT_NE(desenho.find(" 2147483572 Tf "), std::string::npos) << desenho;
    // With no result from the checker the PDF/A part is skipped; otherwise no broken rule id may
    // start with "6.1.13".
    if (const auto v = teste::verificar_pdfa(m.saida)) {
      for (const auto& regra : v->regras) {
        EXPECT_EQ(regra.rfind("6.1.13", 0), std::string::npos) << v->razoes;
      }
    }
  }
}

// A path holding a NUL would reach the system cut at the NUL, naming another file: refused
// with the text of the step that uses the path, before any file is opened or written; the
// text shows the NUL as "\0".
TEST_F(ExportarManifesto, CaminhosComNulRecusadosAntesDeAbrirOuEscrever) {
  const std::string nul(1, '\0');
  const auto externo = ficheiro("externo.pdf", pdf_paginas({kA4}));
  // A file that the third case's output path treats as a folder; its bytes must come through
  // unchanged.
  const auto alheio = ficheiro("alheio.pdf", "conteúdo alheio");
  struct Caso {
    std::string base;
    std::string externo;
    std::string saida;
    std::string erro;
  };
  const std::string saida = (pasta_ / "final.pdf").string();
  // The first two texts come from opening an input, the third from creating the output folder; in
  // each the NUL appears as a backslash and a zero.
  const Caso casos[] = {
      {base_ + nul + "x.pdf", externo, saida,
       "Não foi possível abrir o PDF " + base_ + "\\0x.pdf: Invalid argument"},
      {base_, externo + nul, saida,
       "Não foi possível abrir o PDF " + externo + "\\0: Invalid argument"},
      {base_, externo, alheio + nul + "x.pdf",
       "Não foi possível criar a pasta de destino: Invalid argument"},
  };
  for (const auto& c : casos) {
    auto m = manifesto({base(0), externa(c.externo, 0)});
    m.paginasBase = c.base;
    m.saida = c.saida;
    auto r = exportar(m);
    ASSERT_FALSE(r.ok()) << c.erro;
    EXPECT_EQ(r.erro(), c.erro);
    EXPECT_EQ(teste::ler_ficheiro(alheio), "conteúdo alheio");
    // The folder lists exactly what the test wrote: no output and no temporary.
    EXPECT_EQ(teste::nomes_em(pasta_.caminho()),
              (std::vector<std::string>{"alheio.pdf", "base.pdf", "externo.pdf"}));
  }
}

// Streams stored without a filter are written deflated when that saves more than 19 bytes,
// as a page merge writes them; small ones and the metadata stay as they are.
TEST_F(ExportarManifesto, StreamsSemFiltroSaemComprimidos) {
  // Sixty near-identical lines, so deflate shrinks them well past the threshold.
  std::string conteudo;
  for (int linha = 0; linha < 60; ++linha) {
    conteudo += "BT /F1 10 Tf 60 " + std::to_string(800 - 12 * linha) + " Td (linha " +
                std::to_string(linha) + " do documento externo) Tj ET\n";
  }
  const auto externo = ficheiro(
      "externo.pdf",
      teste::pdf_de_objetos(
          {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R " + kA4 +
               " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
           "<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo +
               "\nendstream",
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
          "/Root 1 0 R"));
  auto m = manifesto({base(0), externa(externo, 0)});
  auto r = exportar(m);
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(teste::problemas_qpdf(m.saida), "");

  auto saida = pdf::carregar_pdf_de_bytes(teste::ler_ficheiro(m.saida), "saida");
  ASSERT_TRUE(saida.ok());
  auto paginas = saida->qpdf->getAllPages();
  ASSERT_EQ(paginas.size(), 2u);
  auto longo = paginas[1].getKey("/Contents");
  EXPECT_TRUE(longo.getDict().getKey("/Filter").isNameAndEquals("/FlateDecode"));
  // The stored bytes are under a third of the original size, and decoding gives the original back
  // byte for byte.
  EXPECT_LT(longo.getRawStreamData()->getSize(), conteudo.size() / 3);
  auto decodificado = longo.getStreamData(qpdf_dl_all);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(decodificado->getBuffer()),
                        decodificado->getSize()),
            conteudo);
  // The base page's short content and the metadata stream keep no filter.
  EXPECT_FALSE(paginas[0].getKey("/Contents").getDict().hasKey("/Filter"));
  EXPECT_FALSE(saida->qpdf->getRoot().getKey("/Metadata").getDict().hasKey("/Filter"));
  // Text from page 2 on, where the last of the sixty lines must still be readable.
  const auto texto = teste::executar("pdftotext -f 2 '" + m.saida + "' -").texto;
  EXPECT_NE(texto.find("linha 59 do documento externo"), std::string::npos) << texto;
}

// A4 pages drawn with lines only, and, when `texto_helvetica`, a line of text in Helvetica that
// the file does not embed (content the export carries over as it is).
std::string pdf_de_linhas(int paginas, bool texto_helvetica = false) {
  // Object 3 is the Helvetica font that every page names as F1; page i is object 4 + 2i and its
  // content 5 + 2i.
  std::vector<std::string> objetos = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids;
  for (int i = 0; i < paginas; ++i) {
    const auto numero = objetos.size() + 1;
    kids += std::to_string(numero) + " 0 R ";
    std::string desenho = "0 0 1 RG 4 w 60 " + std::to_string(100 + 10 * i) + " m 500 700 l S";
    if (texto_helvetica) desenho += " BT /F1 12 Tf 72 720 Td (texto) Tj ET";
    objetos.push_back("<< /Type /Page /Parent 2 0 R " + kA4 + " /Resources << /Font << /F1 3 0 R " +
                      ">> >> /Contents " + std::to_string(numero + 1) + " 0 R >>");
    objetos.push_back("<< /Length " + std::to_string(desenho.size()) + " >>\nstream\n" + desenho +
                      "\nendstream");
  }
  objetos[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(paginas) + " >>";
  return teste::pdf_de_objetos(objetos, "/Root 1 0 R");
}

// A whole export (stamps in an embedded font, bookmarks, links) checked by the independent
// PDF/A-2b checker: what the export adds breaks no rule it checks; the only rule broken is
// the one an input already broke in content the export carries over unchanged.
TEST_F(ExportarManifesto, ExportacaoPassaOVerificadorPdfaSalvoRegrasDaEntrada) {
  // Stamp text with an em dash and accented letters, which the embedded font must cover.
  const Carimbo c = carimbo_dejavu("Doc. 1 — fl. 2 (cópia)", 10);
  const auto linhas = ficheiro("linhas.pdf", pdf_de_linhas(3));
  const auto base_linhas = ficheiro("base-linhas.pdf", pdf_de_linhas(2));
  const auto com_helvetica = ficheiro("helvetica.pdf", pdf_de_linhas(1, true));
  struct Caso {
    std::vector<std::string> externos;
    std::set<std::string> regras_da_entrada;
  };
  // Lines only, the export must break no rule; with the Helvetica file added, exactly the one rule
  // listed for that input.
  for (const auto& caso : {Caso{{linhas}, {}}, Caso{{linhas, com_helvetica}, {"6.2.11.4.1-t01"}}}) {
    // Replaced before manifesto() copies it into paginasBase.
    base_ = base_linhas;
    std::vector<Pagina> paginas{base(0), base(1)};
    for (const auto& e : caso.externos) {
      // Each external file appears twice, first stamped and then plain.
      paginas.push_back(externa(e, 0, c));
      paginas.push_back(externa(e, 0));
    }
    auto m = manifesto(paginas);
    m.marcadores = {Marcador{"Índice", 1, 1, 0}, Marcador{"Documento 1", 2, 3, 20}};
    // The link points at place 3, the first external page.
    m.ligacoesIndice = {LigacaoIndice{1, {20, 30, 100, 8}, 3}};
    auto r = exportar(m);
    ASSERT_TRUE(r.ok()) << r.erro();
    const auto v = teste::verificar_pdfa(m.saida);
    // When the checker gives no result, the case is skipped.
    if (!v) continue;
    const std::set<std::string> regras(v->regras.begin(), v->regras.end());
    EXPECT_EQ(regras, caso.regras_da_entrada) << v->razoes;
    // Only the input's own unembedded font, never the stamp's.
    std::istringstream razoes(v->razoes);
    for (std::string razao; std::getline(razoes, razao);) {
      EXPECT_NE(razao.find("Helvetica"), std::string::npos) << razao;
    }
  }
}

// Files that declare PDF 2.0, as base and as external file, give an export declaring 1.7.
TEST_F(ExportarManifesto, Pdf20ExportadoComCabecalho17) {
  // A two-page base and a one-page external file, both declaring 2.0.
  base_ = ficheiro("base20.pdf", teste::pdf_versao_2_0(2));
  const auto externo = ficheiro("externo20.pdf", teste::pdf_versao_2_0());
  auto m = manifesto({base(0), externa(externo, 0)});
  auto r = exportar(m);
  ASSERT_TRUE(r.ok()) << r.erro();
  EXPECT_EQ(teste::ler_ficheiro(m.saida).substr(0, 9), "%PDF-1.7\n");
  const auto v = teste::verificar_pdfa(m.saida);
  if (v) {
    EXPECT_TRUE(v->regras.empty()) << v->razoes;
  }
}

TEST_F(ExportarManifesto, ArvoreDePaginasHostil) {
  // One page named more times than a file may list pages: refused before qpdf copies it.
  std::string kids;
  // LIMITE_PAGINAS_FICHEIRO + 1 references to the same page object, while Count claims 1.
  for (std::size_t i = 0; i <= LIMITE_PAGINAS_FICHEIRO; ++i) kids += "3 0 R ";
  const auto repetidas = ficheiro(
      "repetidas.pdf", teste::pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R >>",
                                              "<< /Type /Pages /Kids [" + kids + "] /Count 1 >>",
                                              "<< /Type /Page /Parent 2 0 R " + kA4 + " >>"},
                                             "/Root 1 0 R"));
  auto r = exportar(manifesto({externa(repetidas, 0)}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Não foi possível abrir o PDF " + repetidas + ": mais de " +
                          std::to_string(LIMITE_PAGINAS_FICHEIRO) + " páginas na árvore");
  // manifesto({}) only gives the output path to check for absence.
  EXPECT_FALSE(fs::exists(manifesto({}).saida));

  // A tree whose nodes list each other: the count ends, and qpdf refuses the loop.
  const auto ciclo = ficheiro(
      "ciclo.pdf", teste::pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R >>",
                                          "<< /Type /Pages /Kids [4 0 R 3 0 R] /Count 1 >>",
                                          "<< /Type /Page /Parent 2 0 R " + kA4 + " >>",
                                          "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] >>"},
                                         "/Root 1 0 R"));
  auto q = pdf::carregar_pdf_de_bytes(teste::ler_ficheiro(ciclo), "ciclo");
  ASSERT_TRUE(q.ok());
  // With a limit of one page the walk still ends and reports no excess, so the refusal at export
  // comes from qpdf.
  EXPECT_EQ(excesso_arvore_paginas(*q->qpdf, 1), std::nullopt);
  auto com_ciclo = exportar(manifesto({externa(ciclo, 0)}));
  ASSERT_FALSE(com_ciclo.ok());
  EXPECT_EQ(com_ciclo.erro().rfind("Não foi possível abrir o PDF " + ciclo + ": ", 0), 0u)
      << com_ciclo.erro();
  EXPECT_FALSE(fs::exists(manifesto({}).saida));
}

// Leaf entries: the root lists page 3 twice and node 4 lists it twice more, 4 in all, and node 4
// adds a second level. So limits of 4 pages and 2 levels pass, 3 pages fails, and 1 level fails.
TEST(ExcessoArvorePaginas, ContaCadaEntradaDasFolhasEOsNiveis) {
  auto q = pdf::carregar_pdf_de_bytes(
      teste::pdf_de_objetos({"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] /Count 3 >>",
                             "<< /Type /Page /Parent 2 0 R >>",
                             "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 3 0 R] /Count 2 >>"},
                            "/Root 1 0 R"),
      "arvore");
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(excesso_arvore_paginas(*q->qpdf, 4, 2), std::nullopt);
  EXPECT_EQ(excesso_arvore_paginas(*q->qpdf, 3, 2), "mais de 3 páginas na árvore");
  EXPECT_EQ(excesso_arvore_paginas(*q->qpdf, 4, 1), "árvore de páginas com mais de 1 níveis");
}

TEST_F(ExportarManifesto, ArvoreDePaginasFundaDemaisERecusada) {
  // A chain of page-tree nodes deep enough to overflow qpdf's recursive listing.
  const std::size_t niveis = 20000;
  std::vector<std::string> objetos{"<< /Type /Catalog /Pages 2 0 R >>"};
  // Node k lists node k + 1; the last node, niveis + 1, lists the page, object niveis + 2.
  for (std::size_t k = 2; k <= niveis + 1; ++k) {
    objetos.push_back("<< /Type /Pages /Kids [" + std::to_string(k + 1) + " 0 R] /Count 1 >>");
  }
  objetos.push_back("<< /Type /Page /Parent " + std::to_string(niveis + 1) + " 0 R " + kA4 + " >>");
  const auto funda = ficheiro("funda.pdf", teste::pdf_de_objetos(objetos, "/Root 1 0 R"));
  auto r = exportar(manifesto({externa(funda, 0)}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Não foi possível abrir o PDF " + funda + ": árvore de páginas com mais de " +
                          std::to_string(LIMITE_NIVEIS_ARVORE_PAGINAS) + " níveis");
  EXPECT_FALSE(fs::exists(manifesto({}).saida));
}

TEST_F(ExportarManifesto, CadeiaDePaisLongaDemaisERecusada) {
  // A shallow Kids tree whose page names a Parent chain deeper than any real tree: each page
  // would walk the whole chain for each inherited attribute.
  const std::size_t niveis = LIMITE_NIVEIS_ARVORE_PAGINAS + 1;
  std::vector<std::string> objetos{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 4 0 R " + kA4 + " >>"};
  // Objects 4 on each name the next as Parent, ending in a node with no Parent; the Kids tree
  // stays one level deep, so only the chain of parents can exceed the limit.
  for (std::size_t k = 4; k < 4 + niveis; ++k) {
    objetos.push_back("<< /Type /Pages /Parent " + std::to_string(k + 1) + " 0 R >>");
  }
  objetos.push_back("<< /Type /Pages >>");
  const auto longa = ficheiro("longa.pdf", teste::pdf_de_objetos(objetos, "/Root 1 0 R"));
  auto r = exportar(manifesto({externa(longa, 0)}));
  ASSERT_FALSE(r.ok());
  // Only the limit's text is looked for, not the whole message.
  EXPECT_NE(r.erro().find("árvore de páginas com mais de " +
                          std::to_string(LIMITE_NIVEIS_ARVORE_PAGINAS) + " níveis"),
            std::string::npos)
      << r.erro();
  EXPECT_FALSE(fs::exists(manifesto({}).saida));
}

TEST_F(ExportarManifesto, CanceladaNadaEscreve) {
  auto m = manifesto({base(0)});
  // Cancelled from the start: no progress is reported and no file is written.
  auto r = exportar(m, true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro(), "Exportação cancelada");
  EXPECT_TRUE(fases_.empty());
  EXPECT_FALSE(fs::exists(m.saida));
}

TEST_F(ExportarManifesto, ValidacaoRepetida) {
  auto m = manifesto({base(0)});
  // An output path ending in .txt; the export refuses it before any phase is reported.
  m.saida = (fs::path(base_).parent_path() / "final.txt").string();
  auto r = exportar(m);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(fases_.empty());
}

}  // namespace
}  // namespace zavel::pdf_export
