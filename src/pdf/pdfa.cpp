/*
 * Finishes a document for PDF/A-2b in a fixed order inside na_fronteira. It gathers the extension
 * schemas, keeps or adds an output intent, reads the clock for the dates and writes the XMP
 * metadata stream. It then replaces the document information and the file identifier, and sets the
 * catalog entries. The clock is read twice, once for the dates and once for the identifier, and a
 * negative reading fails the whole step. The creation date and producer in the XMP and in the
 * information dictionary come from the same values, so the two agree.
 */
#include "pdf/pdfa.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>

#include "comum/contadores.hpp"
#include "comum/fronteira.hpp"
#include "comum/relogio.hpp"
#include "pdf/base/escritor_xmp.hpp"
#include "pdf/base/esquemas_extensao.hpp"
#include "pdf/base/intencao_saida.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/stream_metadados.hpp"
#include "pdf/base/texto_pdf.hpp"

namespace zavel::pdf {
namespace {

constexpr char kErroRelogio[] = "second time provided was later than self";

QPDFObjectHandle nome(const char* n) {
  return QPDFObjectHandle::newName(n);
}

// A negative reading is an error, so callers may cast the result to unsigned.
Resultado<std::int64_t> ler_relogio_desde_1970() {
  const std::int64_t ns = ler_relogio_ns();
  if (ns < 0) return falha(kErroRelogio);
  return ns;
}

// The separator goes only between parts: {"a", "b"} joined with ", " gives "a, b", and no parts
// give an empty string.
std::string juntar(const std::vector<std::string>& partes, std::string_view separador) {
  std::string saida;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i) saida += separador;
    saida += partes[i];
  }
  return saida;
}

// Two 16-byte file identifiers: the clock in nanoseconds since 1970 as a big-endian 128-bit
// number with the counter mixed into its low half, then its bytewise complement.
std::array<std::string, 2> identificadores(std::uint64_t ns, std::uint64_t contador) {
  const std::uint64_t alto = 0;  // the clock's 64-bit reading leaves the high half empty
  // Example: ns 0x0102030405060708 and counter 1 give eight zero bytes followed by 01 02 03 04 05
  // 06 07 09. The second identifier is then eight FF bytes followed by FE FD FC FB FA F9 F8 F6.
  const std::uint64_t baixo = ns ^ contador;
  std::string primeiro(16, '\0');
  for (int i = 0; i < 8; ++i) {
    primeiro[i] = static_cast<char>(alto >> (56 - 8 * i));
    primeiro[8 + i] = static_cast<char>(baixo >> (56 - 8 * i));
  }
  std::string segundo = primeiro;
  for (char& c : segundo) c = static_cast<char>(~static_cast<unsigned char>(c));
  return {primeiro, segundo};
}

}  // namespace

void preencher_markinfo(QPDFObjectHandle dicionario) {
  dicionario.replaceKey("/Marked", QPDFObjectHandle::newBool(true));
}

Resultado<DatasPdfa> datas_do_relogio() {
  auto ns = ler_relogio_desde_1970();
  if (!ns) return ns.erro_como_valor();
  using namespace std::chrono;
  // Whole seconds in UTC: 1'000'000'000 s after 1970 gives xmp "2001-09-09T01:46:40Z" and pdf
  // "D:20010909014640". The PDF form drops '-', 'T' and ':' and stops at 'Z', so it carries no
  // time-zone mark.
  const sys_seconds instante{seconds{*ns / 1'000'000'000}};
  const auto dia = floor<days>(instante);
  const year_month_day data{dia};
  const hh_mm_ss hora{instante - dia};
  char xmp[40];
  std::snprintf(xmp, sizeof xmp, "%04d-%02u-%02uT%02d:%02d:%02lldZ", static_cast<int>(data.year()),
                static_cast<unsigned>(data.month()), static_cast<unsigned>(data.day()),
                static_cast<int>(hora.hours().count()), static_cast<int>(hora.minutes().count()),
                static_cast<long long>(hora.seconds().count()));
  std::string pdf = "D:";
  for (const char* p = xmp; *p && *p != 'Z'; ++p) {
    if (*p != '-' && *p != 'T' && *p != ':') pdf += *p;
  }
  return DatasPdfa{xmp, pdf};
}

std::string pacote_xmp(const Metadados& m, const std::string& data_xmp,
                       const std::vector<EsquemaExtensao>& esquemas) {
  PacoteXmp pacote;
  pacote.espacos_nomes =
      " xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'";
  // The title goes to escrever_pacote_xmp on its own. The author becomes a one-item sequence and
  // the keywords a set, and the producer is the same fixed text the information dictionary gets.
  pacote.titulo = m.titulo;
  pacote.propriedades = "<dc:creator>" + sequencia_xmp({m.autor}) + "</dc:creator>" +
                        "<dc:description>" + alternativa_xmp(m.assunto) + "</dc:description>" +
                        "<dc:subject>" + conjunto_xmp(m.palavrasChave) + "</dc:subject>" +
                        "<xmp:CreateDate>" + data_xmp + "</xmp:CreateDate>" +
                        "<pdf:Producer>zavel</pdf:Producer>";
  pacote.descricoes = descricao_esquemas_extensao(esquemas);
  return escrever_pacote_xmp(pacote);
}

Resultado<void> aplicar_pdfa(QPDF& documento, const Metadados& m,
                             const std::vector<EsquemaExtensao>& esquemas) {
  return na_fronteira([&]() -> Resultado<void> {
    // Read before the packet that declares them is replaced.
    std::vector<EsquemaExtensao> declarados;
    juntar_esquemas_extensao(declarados, esquemas_extensao_do_documento(documento));
    juntar_esquemas_extensao(declarados, esquemas);

    // An output intent the document already has for its colours stays; only a document
    // without one receives the sRGB intent.
    std::optional<QPDFObjectHandle> intencao = intencao_pdfa_a_manter(documento);
    if (!intencao) {
      auto nova =
          adicionar_intencao_srgb(documento, perfil_srgb_embutido(), GuardarPerfil::comprimido);
      if (!nova) return nova.erro_como_valor();
      intencao = *nova;
    }

    // 1 to 3. Output intent, then the dates.
    auto datas = datas_do_relogio();
    if (!datas) return datas.erro_como_valor();

    // 4 and 5. XMP packet in a metadata stream.
    if (auto r = adicionar_metadados_xmp(documento, pacote_xmp(m, datas->xmp, declarados),
                                         GuardarMetadados::comprimido);
        !r) {
      return r;
    }

    // 6. Document information.
    auto info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", texto_pdf(m.titulo));
    info.replaceKey("/Author", texto_pdf(m.autor));
    info.replaceKey("/Subject", texto_pdf(m.assunto));
    info.replaceKey("/Keywords", texto_pdf(juntar(m.palavrasChave, ", ")));
    info.replaceKey("/Creator", texto_pdf(m.criador));
    info.replaceKey("/Producer", texto_pdf("zavel"));
    info.replaceKey("/CreationDate", texto_pdf(datas->pdf));
    // Made indirect so that the trailer refers to it by reference.
    info = adicionar_objeto(documento, info);
    documento.getTrailer().replaceKey("/Info", info);

    // 7. File identifier.
    auto ns = ler_relogio_desde_1970();
    if (!ns) return ns.erro_como_valor();
    const auto ids =
        identificadores(static_cast<std::uint64_t>(*ns), tomar_valor(CONTADOR_EXPORTACOES));
    // gravar_pdf_em_bytes puts this second identifier back after QPDFWriter generates its own, so
    // the pair written to the file is this one.
    documento.getTrailer().replaceKey(
        "/ID", QPDFObjectHandle::newArray(
                   {QPDFObjectHandle::newString(ids[0]), QPDFObjectHandle::newString(ids[1])}));

    // 8. Catalog.
    auto catalogo = documento.getRoot();
    catalogo.replaceKey("/Lang", texto_pdf(m.idioma));
    // Receives the intent kept or added above; a failure here leaves the earlier changes in place.
    if (auto r = definir_intencao_unica(documento, *intencao); !r) return r;
    catalogo.replaceKey("/PageMode", nome("/UseOutlines"));
    // A new MarkInfo replaces any earlier one, so keys other than /Marked are dropped.
    auto marcacao = QPDFObjectHandle::newDictionary();
    preencher_markinfo(marcacao);
    catalogo.replaceKey("/MarkInfo", marcacao);
    return {};
  });
}

}  // namespace zavel::pdf
