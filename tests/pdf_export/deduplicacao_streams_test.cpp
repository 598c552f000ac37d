/*
 * Tests deduplicar_streams, which merges streams that have an equal dictionary and equal raw bytes
 * into the one with the lowest object id, repoints every reference to it and removes the others.
 * retrato takes a snapshot of each object's resolved text, its raw stream bytes and the trailer,
 * so that a change-free run can be proven exactly. streams_de_conteudo reloads written bytes and
 * counts the streams a reader sees. The tests cover documents without duplicates, references from
 * many kinds of container, a document reloaded from file, and a table of stream pairs that must or
 * must not merge. Written results go through gravar_pdf_atomico and are checked with
 * teste::problemas_qpdf and pdfinfo.
 */
#include "pdf_export/deduplicacao_streams.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "apoio/ficheiros_teste.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf_export/documento_teste.hpp"
#include "pdf_export/gravacao_atomica.hpp"

namespace zavel::pdf_export {
namespace {

using teste::documento_de_teste;
using teste::nova_stream;

// Every object of the table as text, to see that nothing changed.
std::vector<std::string> retrato(QPDF& qpdf) {
  std::vector<std::string> textos;
  for (auto& objeto : qpdf.getAllObjects()) {
    // Each entry is prefixed with the object id, so a removed or renumbered object changes the
    // snapshot.
    textos.push_back(std::to_string(objeto.getObjectID()) + " " + objeto.unparseResolved());
    if (!objeto.isStream()) continue;
    const auto dados = objeto.getRawStreamData();
    // Raw (still encoded) bytes are recorded, so a change in data shows up even when the
    // dictionary text stays the same.
    textos.emplace_back(reinterpret_cast<const char*>(dados->getBuffer()), dados->getSize());
  }
  // The trailer is unparsed without resolving, so its references appear as "n g R" and a
  // redirected reference changes the text.
  textos.push_back(qpdf.getTrailer().unparse());
  return textos;
}

// Streams that a reader of the written file sees, leaving out qpdf's own cross-reference
// and object streams.
int streams_de_conteudo(const std::string& pdf) {
  auto documento = pdf::carregar_pdf_de_bytes(pdf, "escrito");
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_TRUE(documento.ok());
  int n = 0;
  for (auto& objeto : documento->qpdf->getAllObjects()) {
    if (!objeto.isStream()) continue;
    auto tipo = objeto.getDict().getKey("/Type");
    // XRef and ObjStm streams are made by the writer itself, so counting them would depend on
    // write settings rather than on the document.
    if (tipo.isNameAndEquals("/XRef") || tipo.isNameAndEquals("/ObjStm")) continue;
    ++n;
  }
  return n;
}

TEST(DeduplicarStreams, DocumentoSemDuplicadosFicaIgual) {
  auto qpdf = documento_de_teste(0, "");
  // A non-stream indirect object of mixed types shows that objects other than streams are left
  // alone.
  qpdf->makeIndirectObject(QPDFObjectHandle::parse("<< /A [1 2.5 (x)] >>"));
  auto antes = retrato(*qpdf);
  deduplicar_streams(*qpdf);
  EXPECT_EQ(retrato(*qpdf), antes);

  // Page contents that all differ.
  qpdf = documento_de_teste(3, "");
  int i = 0;
  // The pages get "0 0 m 1 0 l S", "0 0 m 2 0 l S" and "0 0 m 3 0 l S", so no two contents match.
  for (auto pagina : qpdf->getAllPages()) {
    pagina.getKey("/Contents")
        .replaceStreamData("0 0 m " + std::to_string(++i) + " 0 l S", QPDFObjectHandle::newNull(),
                           QPDFObjectHandle::newNull());
  }
  antes = retrato(*qpdf);
  const auto objetos = qpdf->getObjectCount();
  deduplicar_streams(*qpdf);
  EXPECT_EQ(retrato(*qpdf), antes);
  // Beyond equal text, no object was added or removed.
  EXPECT_EQ(qpdf->getObjectCount(), objetos);
}

TEST(DeduplicarStreams, PrimeiroEmOrdemDeIdFicaEReferenciasApontamParaEle) {
  auto qpdf = documento_de_teste(1, "0 0 m 5 5 l S");
  const std::string imagem =
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 "
      "/ColorSpace /DeviceGray /BitsPerComponent 8 >>";
  // Three identical one-pixel gray images with the same single data byte and the same dictionary,
  // so all three qualify for merging.
  auto primeira = nova_stream(*qpdf, "\x80", imagem);
  auto segunda = nova_stream(*qpdf, "\x80", imagem);
  auto terceira = nova_stream(*qpdf, "\x80", imagem);
  // The kept stream is the one with the lowest id, so the assertions below that expect primeira to
  // survive rely on this order.
  ASSERT_LT(primeira.getObjectID(), segunda.getObjectID());

  // The first is named only from an object nobody reads first; the others from everywhere.
  auto pagina = qpdf->getAllPages().at(0);
  // The page's /Resources is a direct dictionary, so the /XObject added here is reached again
  // through getKey below.
  pagina.getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::parse(&*qpdf, "<< >>"));
  pagina.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", segunda);
  pagina.getKey("/Resources").getKey("/XObject").replaceKey("/Im2", terceira);
  // The references sit in an indirect array, in a direct array nested inside it next to an
  // integer, and in a direct dictionary; the trailer holds one directly and one inside an array.
  auto lista = qpdf->makeIndirectObject(QPDFObjectHandle::newArray());
  lista.appendItem(primeira);
  lista.appendItem(QPDFObjectHandle::newArray({terceira, QPDFObjectHandle::newInteger(7)}));
  lista.appendItem(QPDFObjectHandle::parse("<< /K null >>"));
  lista.getArrayItem(2).replaceKey("/K", segunda);
  qpdf->getRoot().replaceKey("/ZavelLista", lista);
  qpdf->getTrailer().replaceKey("/ZavelRef", terceira);
  qpdf->getTrailer().replaceKey("/ZavelArray", QPDFObjectHandle::newArray({segunda}));
  const auto objetos = qpdf->getObjectCount();

  deduplicar_streams(*qpdf);

  const auto mantida = primeira.getObjGen();
  auto xobjects = pagina.getKey("/Resources").getKey("/XObject");
  EXPECT_EQ(xobjects.getKey("/Im1").getObjGen(), mantida);
  EXPECT_EQ(xobjects.getKey("/Im2").getObjGen(), mantida);
  EXPECT_EQ(lista.getArrayItem(0).getObjGen(), mantida);
  EXPECT_EQ(lista.getArrayItem(1).getArrayItem(0).getObjGen(), mantida);
  EXPECT_EQ(lista.getArrayItem(1).getArrayItem(1).getIntValue(), 7);
  EXPECT_EQ(lista.getArrayItem(2).getKey("/K").getObjGen(), mantida);
  EXPECT_EQ(qpdf->getTrailer().getKey("/ZavelRef").getObjGen(), mantida);
  EXPECT_EQ(qpdf->getTrailer().getKey("/ZavelArray").getArrayItem(0).getObjGen(), mantida);
  // The merged-away objects now read back as null.
  EXPECT_TRUE(qpdf->getObjectByObjGen(segunda.getObjGen()).isNull());
  EXPECT_TRUE(qpdf->getObjectByObjGen(terceira.getObjGen()).isNull());
  ASSERT_TRUE(qpdf->getObjectByObjGen(mantida).isStream());
  // The kept stream still holds its one byte of data.
  EXPECT_EQ(qpdf->getObjectByObjGen(mantida).getRawStreamData()->getSize(), 1u);
  EXPECT_EQ(qpdf->getObjectCount(), objetos);  // removed numbers stay taken

  // The written file holds the page content and one image, and an independent reader
  // finds it sound.
  teste::PastaTemporaria pasta;
  const auto saida = pasta / "saida.pdf";
  std::atomic<bool> cancelado{false};
  auto gravado = gravar_pdf_atomico(caminho_temporario_exportacao(saida), *qpdf, cancelado, saida);
  ASSERT_TRUE(gravado.ok()) << gravado.erro();
  EXPECT_EQ(teste::problemas_qpdf(saida), "");
  // Two streams remain: the page content and the single merged image.
  EXPECT_EQ(streams_de_conteudo(teste::ler_ficheiro(saida)), 2);
}

TEST(DeduplicarStreams, DocumentoLidoDeFicheiroComPaginasIguais) {
  // Four pages, each with its own content stream object holding the same text.
  auto original = documento_de_teste(4, "0 0 m 20 20 l S");
  auto bytes = pdf::gravar_pdf_em_bytes(*original);
  ASSERT_TRUE(bytes.ok()) << bytes.erro();
  // The written file really holds four separate content streams, so any merging below happens in
  // the reloaded document.
  ASSERT_EQ(streams_de_conteudo(*bytes), 4);

  auto documento = pdf::carregar_pdf_de_bytes(*bytes, "entrada");
  ASSERT_TRUE(documento.ok()) << documento.erro();
  deduplicar_streams(*documento->qpdf);
  // A set of object ids collects the distinct content streams; after merging, all four pages point
  // at one of them.
  std::set<QPDFObjGen> conteudos;
  for (auto pagina : documento->qpdf->getAllPages()) {
    conteudos.insert(pagina.getKey("/Contents").getObjGen());
  }
  EXPECT_EQ(conteudos.size(), 1u);

  teste::PastaTemporaria pasta;
  const auto saida = pasta / "saida.pdf";
  std::atomic<bool> cancelado{false};
  auto gravado =
      gravar_pdf_atomico(caminho_temporario_exportacao(saida), *documento->qpdf, cancelado, saida);
  ASSERT_TRUE(gravado.ok()) << gravado.erro();
  EXPECT_EQ(teste::problemas_qpdf(saida), "");
  EXPECT_EQ(streams_de_conteudo(teste::ler_ficheiro(saida)), 1);
  const auto info = teste::executar("pdfinfo '" + saida.string() + "'");
  // pdfinfo still counts four pages, though they now share one content stream.
  EXPECT_THAT(info.texto, testing::ContainsRegex("Pages: +4\n"));
}

// One pair of streams: each has dictionary text and raw bytes, and fundidos says whether they must
// merge.
struct CasoPar {
  const char* nome;
  std::string dicionario1, dados1, dicionario2, dados2;
  bool fundidos;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CasoPar& caso, std::ostream* saida) {
  *saida << caso.nome;
}

class ParDeStreams : public testing::TestWithParam<CasoPar> {};

TEST_P(ParDeStreams, FundidosSoComDicionarioEBytesIguais) {
  const auto& caso = GetParam();
  auto qpdf = documento_de_teste(0, "");
  // Objects 3 and 4: targets for indirect values.
  qpdf->makeIndirectObject(QPDFObjectHandle::newInteger(3));
  // Both objects hold the integer 3, so in the case that points /Length at 3 0 R and 4 0 R, only
  // which object is referenced differs; since that pair is not merged, references compare by
  // object and not by resolved value.
  qpdf->makeIndirectObject(QPDFObjectHandle::newInteger(3));
  auto primeira = nova_stream(*qpdf, caso.dados1, caso.dicionario1);
  auto segunda = nova_stream(*qpdf, caso.dados2, caso.dicionario2);
  // A direct array in the catalog holds both references, so after merging its second entry shows
  // where the second stream was redirected.
  auto lista = QPDFObjectHandle::newArray({primeira, segunda});
  qpdf->getRoot().replaceKey("/ZavelLista", lista);

  deduplicar_streams(*qpdf);

  // The second stream is removed exactly when the pair is merged.
  EXPECT_EQ(qpdf->getObjectByObjGen(segunda.getObjGen()).isNull(), caso.fundidos);
  const auto esperada = caso.fundidos ? primeira.getObjGen() : segunda.getObjGen();
  EXPECT_EQ(lista.getArrayItem(1).getObjGen(), esperada);
}

std::string deflate(const std::string& dados) {
  // Gives the raw bytes of a /FlateDecode stream, used for a pair whose decoded text is the same
  // but whose filter and raw bytes differ.
  return *pdf::deflate_zlib(dados);
}

// The text the flate case stores plainly in one stream and compressed in the other.
const std::string kTexto(200, 'a');

// Pairs merge when values compare equal once parsed: integer 1 and real 1.0, reals equal at 32-bit
// precision, reordered keys, literal and hex strings, null and a missing key. They stay apart when
// bytes, filters, referenced objects or invalid string and name bytes differ, and when an escaped
// string or name would read like another dictionary if written without escapes.
INSTANTIATE_TEST_SUITE_P(
    Casos, ParDeStreams,
    testing::Values(CasoPar{"iguais", "<< /Type /XObject /Subtype /Form >>", "q Q",
                            "<< /Type /XObject /Subtype /Form >>", "q Q", true},
                    CasoPar{"bytes_diferentes", "<< /A 1 >>", "abc", "<< /A 1 >>", "abd", false},
                    CasoPar{"entrada_a_mais", "<< /A 1 >>", "abc", "<< /A 1 /B 2 >>", "abc", false},
                    CasoPar{"outro_filtro", "<< /Filter /FlateDecode >>", "abc",
                            "<< /Filter /LZWDecode >>", "abc", false},
                    CasoPar{"length_indireto_de_outro_objeto", "<< /Length 3 0 R >>", "abc",
                            "<< /Length 4 0 R >>", "abc", false},
                    CasoPar{"mesmo_conteudo_outra_codificacao", "<< >>", kTexto,
                            "<< /Filter /FlateDecode >>", deflate(kTexto), false},
                    CasoPar{"inteiro_1_e_real_1_0", "<< /Decode [0 1] >>", "abc",
                            "<< /Decode [0 1.0] >>", "abc", true},
                    CasoPar{"reais_iguais_em_32_bits", "<< /X 0.5 >>", "abc",
                            "<< /X 0.500000000001 >>", "abc", true},
                    CasoPar{"reais_diferentes_em_32_bits", "<< /X 0.5 >>", "abc", "<< /X 0.5001 >>",
                            "abc", false},
                    // qpdf keeps keys sorted, so entry order cannot tell two dictionaries apart.
                    CasoPar{"outra_ordem_de_entradas", "<< /A 1 /B 2 >>", "abc", "<< /B 2 /A 1 >>",
                            "abc", true},
                    // qpdf does not keep whether a string was literal or hexadecimal.
                    CasoPar{"string_literal_e_hexadecimal", "<< /S (ab) >>", "abc",
                            "<< /S <6162> >>", "abc", true},
                    // qpdf treats a null value as an absent key, and writes it so.
                    CasoPar{"valor_null_e_chave_ausente", "<< /A null /B 1 >>", "abc", "<< /B 1 >>",
                            "abc", true},
                    CasoPar{"strings_com_bytes_invalidos_diferentes", "<< /S <ff> >>", "abc",
                            "<< /S <fe> >>", "abc", false},
                    CasoPar{"nomes_com_bytes_invalidos_diferentes", "<< /N /a#ff >>", "abc",
                            "<< /N /a#fe >>", "abc", false},
                    CasoPar{"string_que_imita_outra_entrada", "<< /A (x) /B (y) >>", "abc",
                            "<< /A (x\\)/B \\(y) >>", "abc", false},
                    CasoPar{"nome_que_imita_outra_entrada", "<< /K /x /B 1 >>", "abc",
                            "<< /K /x#2fB#201 >>", "abc", false}),
    [](const auto& info) { return std::string(info.param.nome); });

// Data that cannot be read (a broken source) is never merged, and nothing fails.
TEST(DeduplicarStreams, StreamIlegivelNaoEFundida) {
  // Both streams get providers that throw the same text whenever their data is read.
  auto qpdf = documento_de_teste(0, "");
  auto primeira = teste::stream_ilegivel(*qpdf, "fonte indisponível");
  auto segunda = teste::stream_ilegivel(*qpdf, "fonte indisponível");
  qpdf->getRoot().replaceKey("/ZavelLista", QPDFObjectHandle::newArray({primeira, segunda}));
  deduplicar_streams(*qpdf);
  // The unreadable second stream is still present, and no exception left deduplicar_streams.
  EXPECT_TRUE(qpdf->getObjectByObjGen(segunda.getObjGen()).isStream());
}

}  // namespace
}  // namespace zavel::pdf_export
