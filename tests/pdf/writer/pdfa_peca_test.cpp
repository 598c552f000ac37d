#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apoio/pdf_fixtures.hpp"
#include "apoio/verificador_pdfa.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/writer/gerar_pdf_peca.hpp"
#include "pdf/writer/gravar_peca.hpp"
#include "pdf/writer/xmp_peca.hpp"
#include "pecas_fixtures.hpp"

// A written piece says it is PDF/A-2b: whatever the payload holds, the file either conforms
// (checked by an independent PDF/A-2b checker) or the piece is refused with a clear text.

namespace zavel::pdf {
namespace {

using namespace zavel::teste;

// The checker's failures, one line each; empty when the file passes (or when the checker is
// absent: the test is then reported skipped).
std::string regras_falhadas(const std::string& caminho) {
  const auto v = verificar_pdfa(caminho);
  return v ? v->razoes : "";
}

std::string erro_ou_regras(ExportarPecaPayload peca, const std::string& nome) {
  PastaTemporaria pasta;
  peca.destino = (pasta / nome).string();
  auto r = gravar_peca_pdf(peca);
  if (!r) return r.erro();
  if (auto problemas = problemas_qpdf(*r); !problemas.empty()) return problemas;
  return regras_falhadas(*r);
}

struct Caso {
  const char* nome;
  std::function<void(ExportarPecaPayload&)> alterar;
  std::string esperado;  // the refusal text; empty: written and conforming
};

void verificar(const std::vector<Caso>& casos) {
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto peca = peca_com({folha_texto({{"Texto", 20, 30, 11}}), folha_texto({})});
    caso.alterar(peca);
    EXPECT_EQ(erro_ou_regras(peca, "peca.pdf"), caso.esperado);
  }
}

TEST(PecaEscritaPdfa, MetadadosSoComCaracteresDeXml) {
  const std::string controlos("\x01\x02\x08\x0B\x0C\x1F\x7F\0", 8);
  verificar({
      {"título", [&](auto& p) { p.titulo = "Petição" + controlos + "fim"; }, ""},
      {"tipo de folha", [&](auto& p) { p.folhas[0].tipoFolha = "tipo" + controlos; }, ""},
      {"referência",
       [&](auto& p) {
         p.folhas[1].referencias = {controlos + "ref", "<&>"};
       },
       ""},
      {"não-carácter",
       [](auto& p) {
         p.titulo =
             "a\xEF\xBF\xBF"
             "b";
       },
       ""},
      {"índice",
       [&](auto& p) {
         p.indice = {{"Item" + controlos, 1, 0}};
       },
       ""},
  });
}

TEST(PecaEscritaPdfa, TextosAteAoLimiteDeUmaStringPdf) {
  const std::string longo = "O título do documento é demasiado longo";
  const std::string item_longo = "O título do item 2 do índice é demasiado longo";
  auto e_agudo = [](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "\xC3\xA9";
    return s;
  };
  verificar({
      {"ASCII no limite", [](auto& p) { p.titulo = std::string(32767, 'a'); }, ""},
      {"ASCII além", [](auto& p) { p.titulo = std::string(32768, 'a'); }, longo},
      // UTF-16BE after the two-byte mark: 2 + 2 x 16382 = 32766 bytes, one more is 32768.
      {"UTF-16 no limite", [&](auto& p) { p.titulo = e_agudo(16382); }, ""},
      {"UTF-16 além", [&](auto& p) { p.titulo = e_agudo(16383); }, longo},
      {"índice além",
       [](auto& p) {
         p.indice = {{"curto", 1, 0}, {std::string(32768, 'i'), 2, 0}};
       },
       item_longo},
  });
}

TEST(PecaEscritaPdfa, TextoMaiorQueUmaStringEMostradoInteiro) {
  std::string texto;
  for (int i = 0; i < 2100; ++i) texto += "palavra ";  // 16,800 glyphs: two strings
  auto peca = peca_com({folha_texto({{texto, 1, 30, 1}})});
  PastaTemporaria pasta;
  peca.destino = (pasta / "longo.pdf").string();
  ASSERT_TRUE(gravar_peca_pdf(peca).ok());
  EXPECT_EQ(problemas_qpdf(*peca.destino), "");
  // The string-length rule; the file's other rules are the writer's, tested with it.
  EXPECT_EQ(regras_falhadas(*peca.destino).find("6.1.13"), std::string::npos);
  const auto lido = executar("pdftotext -raw '" + *peca.destino + "' -").texto;
  EXPECT_NE(lido.find("palavra palavra"), std::string::npos);
}

TEST(PecaEscritaPdfa, NumerosDentroDosLimitesDoPdf) {
  const std::string invalido = "Posição ou tamanho de texto inválido na folha 1";
  auto texto = [](double x, double y, double tamanho) {
    return [=](ExportarPecaPayload& p) { p.folhas[0].textos = {{"t", x, y, tamanho}}; };
  };
  verificar({
      {"x 1e30 mm", texto(1e30, 30, 11), invalido},
      {"y -1e30 mm", texto(20, -1e30, 11), invalido},
      {"tamanho 1e30 pt", texto(20, 30, 1e30), invalido},
      {"x 1e9 mm", texto(1e9, 30, 11), invalido},  // 2.8e9 points: past 2^31 - 1
      {"x 5e8 mm", texto(5e8, 30, 11), ""},        // 1.4e9 points: still an integer
      {"folha minúscula",
       [](auto& p) {
         p.folhas[0].larguraMm = 1e-300;
         p.folhas[0].alturaMm = 1e-300;
       },
       invalido},
  });
}

// The built-in sRGB profile with its header's version byte and device class changed.
std::string perfil_com(unsigned char versao, const std::string& classe) {
  auto bytes = ler_ficheiro(caminho_perfil_srgb());
  bytes[8] = static_cast<char>(versao);
  bytes.replace(12, 4, classe);
  return gravar_temporario(bytes, "perfil-" + std::to_string(versao) + classe + ".icc");
}

TEST(PecaEscritaPdfa, SoPerfisQueOPdfaAceitaComoIntencaoDeSaida) {
  const std::string invalido = "O ficheiro indicado não parece ser um perfil ICC válido";
  const std::string rgb = "O perfil ICC tem de ser RGB/sRGB";
  const auto perfil_original = ler_ficheiro(caminho_perfil_srgb());
  const auto versao_original = static_cast<unsigned char>(perfil_original[8]);
  struct CasoPerfil {
    unsigned char versao;
    const char* classe;
    std::string esperado;
  };
  const CasoPerfil casos[] = {
      {versao_original, "mntr", ""},
      {2, "prtr", ""},
      {4, "mntr", ""},
      {5, "mntr", invalido},
      {1, "mntr", invalido},
      {versao_original, "scnr", rgb},
      {versao_original, "link", rgb},
      {versao_original, "abst", rgb},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.versao) + caso.classe);
    auto peca = peca_com({folha_texto({})});
    peca.perfilIcc = perfil_com(caso.versao, caso.classe);
    auto r = gerar_pdf_peca(peca);
    EXPECT_EQ(r ? "" : r.erro(), caso.esperado);
  }
  auto peca = peca_com({folha_texto({})});
  EXPECT_EQ(erro_ou_regras(peca, "perfil.pdf"), "");
}

// The packet of a piece whose external files declare no extension schema is the one it always
// was, its own schema's description included.
TEST(PecaEscritaPdfa, PacoteSemEsquemasDeFora) {
  FolhaPayload folha;
  folha.tipoFolha = "A&B";
  folha.referencias = {"r1", ""};
  const std::string propriedade =
      "<rdf:li rdf:parseType='Resource'><pdfaProperty:name>{n}</pdfaProperty:name>"
      "<pdfaProperty:valueType>Text</pdfaProperty:valueType>"
      "<pdfaProperty:category>external</pdfaProperty:category><pdfaProperty:description>{d}"
      "</pdfaProperty:description></rdf:li>";
  auto com = [&](const std::string& n, const std::string& d) {
    auto p = propriedade;
    p.replace(p.find("{n}"), 3, n);
    p.replace(p.find("{d}"), 3, d);
    return p;
  };
  const std::string esperado =
      "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/' "
      "pdfaid:part='2' pdfaid:conformance='B' xmlns:dc='http://purl.org/dc/elements/1.1/' "
      "xmlns:mirot='https://zavel.pt/ns/pdfa/1.0/'>"
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>T</rdf:li></rdf:Alt></dc:title>"
      "<mirot:sheetTypes>A&amp;B</mirot:sheetTypes><mirot:references>r1, </mirot:references>"
      "</rdf:Description>"
      "<rdf:Description rdf:about='' xmlns:pdfaExtension='http://www.aiim.org/pdfa/ns/extension/' "
      "xmlns:pdfaSchema='http://www.aiim.org/pdfa/ns/schema#' "
      "xmlns:pdfaProperty='http://www.aiim.org/pdfa/ns/property#'>"
      "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType='Resource'>"
      "<pdfaSchema:schema>Zavel written piece</pdfaSchema:schema>"
      "<pdfaSchema:namespaceURI>https://zavel.pt/ns/pdfa/1.0/</pdfaSchema:namespaceURI>"
      "<pdfaSchema:prefix>mirot</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq>" +
      com("sheetTypes", "Types of the sheets, in order, separated by commas") +
      com("references", "References of every sheet, in order, separated by commas") +
      "</rdf:Seq></pdfaSchema:property></rdf:li></rdf:Bag></pdfaExtension:schemas>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end='w'?>";
  EXPECT_EQ(pacote_xmp_peca("T", {folha}), esperado);
}

// An external file whose pages' metadata use a property its own packet declares keeps it
// declared in the piece, first or appended.
TEST(PecaEscritaPdfa, EsquemasDeExtensaoDosExternosDeclaradosDeNovo) {
  for (const std::string forma : {"parseType", "descricao"}) {
    const auto externo =
        gravar_temporario(pdf_metadados_pagina_com_extensao(forma), "extensao-" + forma + ".pdf");
    for (bool primeiro : {true, false}) {
      SCOPED_TRACE(forma + (primeiro ? " primeiro" : " anexado"));
      auto peca = primeiro ? peca_com({folha_externa(externo), folha_texto({})})
                           : peca_com({folha_texto({}), folha_externa(externo)});
      EXPECT_EQ(erro_ou_regras(peca, "extensao.pdf"), "");
    }
  }
}

// The profile streams that the DefaultCMYK spaces of the file's resource dictionaries (of
// pages, page-tree nodes, forms and appearances) stand on.
std::set<QPDFObjGen> perfis_default_cmyk(const std::string& pdf) {
  auto doc = carregar_pdf_de_bytes(pdf, "peca.pdf");
  EXPECT_TRUE(doc.ok());
  if (!doc) return {};
  std::set<QPDFObjGen> perfis;
  for (auto& objeto : doc->qpdf->getAllObjects()) {
    auto dicionario = objeto.isStream() ? objeto.getDict() : objeto;
    if (!dicionario.isDictionary()) continue;
    auto recursos = dicionario.getKey("/Resources");
    if (!recursos.isDictionary()) continue;
    auto espacos = recursos.getKey("/ColorSpace");
    if (!espacos.isDictionary() || !espacos.hasKey("/DefaultCMYK")) continue;
    auto espaco = espacos.getKey("/DefaultCMYK");
    EXPECT_TRUE(espaco.isArray() && espaco.getArrayNItems() == 2 &&
                espaco.getArrayItem(0).isNameAndEquals("/ICCBased"));
    auto perfil = espaco.getArrayItem(1);
    EXPECT_EQ(dados_stream(perfil), perfil_cmyk_de_teste());
    perfis.insert(perfil.getObjGen());
  }
  return perfis;
}

// A page drawn by poppler, as the bytes of a PPM image.
std::string desenho(const std::string& pdf, std::size_t pagina, const std::string& nome,
                    const std::string& opcoes = "") {
  const auto caminho = gravar_temporario(pdf, nome + ".pdf");
  const auto n = std::to_string(pagina);
  const auto r = executar("pdftoppm -r 36 -singlefile " + opcoes + " -f " + n + " -l " + n + " '" +
                          caminho + "' '" + caminho + "'");
  EXPECT_EQ(r.codigo, 0) << r.texto;
  return ler_ficheiro(caminho + ".ppm");
}

// The largest difference of one colour channel between two images of the same size.
int maior_diferenca(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int maior = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    maior = std::max(maior,
                     std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
  }
  return maior;
}

// An external file made for print (a CMYK PDF/A output intent) loses that intent in the piece,
// whose only intent is sRGB: wherever its pages use DeviceCMYK they name the file's own
// profile instead, one space for the file, and look as they did. A file without that intent
// is left as it came.
TEST(PecaEscritaPdfa, CmykDeUmFicheiroParaImpressaoNomeiaOSeuPerfil) {
  auto grupo_cinzento = pdf_grupo_transparencia_cmyk();
  grupo_cinzento.replace(grupo_cinzento.find("/CS /DeviceCMYK"), 15, "/CS /DeviceGray");
  struct CasoCmyk {
    const char* nome;
    std::string pdf;
    std::optional<std::uint32_t> pagina;
    std::size_t paginas;  // the file's pages in the piece whose drawing poppler can compare
    bool nomeia_perfil;
  };
  const auto todo_o_lado = pdf_cmyk_em_paginas_formas_e_anotacoes(true);
  const CasoCmyk casos[] = {
      {"grupo da página", pdf_grupo_transparencia_cmyk(), {}, 1, true},
      {"páginas, formas, máscaras e anotações", todo_o_lado, {}, 3, true},
      {"página escolhida que herda os recursos", todo_o_lado, 2, 1, true},
      // Poppler leaves its default CMYK profile out of a tiling pattern's drawing.
      {"padrão em ladrilho", pdf_padrao_ladrilho_cmyk(), {}, 0, true},
      {"sem intenção de saída", pdf_cmyk_em_paginas_formas_e_anotacoes(false), {}, 3, false},
      {"intenção CMYK sem cores CMYK", grupo_cinzento, {}, 1, false},
  };
  const auto perfil = gravar_temporario(perfil_cmyk_de_teste(), "cmyk.icc");
  for (const auto& caso : casos) {
    const auto externo = gravar_temporario(caso.pdf, "cmyk.pdf");
    for (bool primeiro : {true, false}) {
      SCOPED_TRACE(std::string(caso.nome) + (primeiro ? ", primeiro" : ", anexado"));
      auto folha = folha_externa(externo);
      folha.paginaPdf = caso.pagina;
      auto peca =
          primeiro ? peca_com({folha, folha_texto({})}) : peca_com({folha_texto({}), folha});
      auto r = gerar_pdf_peca(peca);
      ASSERT_TRUE(r.ok()) << r.erro();
      const auto caminho = gravar_temporario(*r, "peca-cmyk.pdf");
      EXPECT_EQ(problemas_qpdf(caminho), "");
      const auto perfis = perfis_default_cmyk(*r);
      EXPECT_EQ(perfis.size(), caso.nomeia_perfil ? 1u : 0u);
      if (!caso.nomeia_perfil) continue;
      EXPECT_EQ(regras_falhadas(caminho), "");
      // Poppler knows no output intent: the file's is given to it as the meaning of its
      // DeviceCMYK.
      for (std::size_t i = 1; i <= caso.paginas; ++i) {
        SCOPED_TRACE("página " + std::to_string(i));
        const auto na_peca = desenho(*r, primeiro ? i : i + 1, "na-peca");
        const auto no_ficheiro = desenho(caso.pdf, caso.pagina.value_or(i), "no-ficheiro",
                                         "-defaultcmykprofile '" + perfil + "'");
        EXPECT_EQ(maior_diferenca(na_peca, no_ficheiro), 0);
      }
    }
  }
}

}  // namespace
}  // namespace zavel::pdf
