#include "pdf/writer/perfil_icc_peca.hpp"

#include "comum/leitura_bytes.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/texto_pdf.hpp"
#include "pdf/writer/objetos_documento.hpp"
#include "platform/ficheiros_sistema.hpp"

namespace zavel::pdf {

namespace {
constexpr char kCondicaoSaida[] = "sRGB IEC61966-2.1";
}

Resultado<std::string> ler_perfil_icc(const std::optional<std::string>& perfil_icc) {
  auto bytes = platform::ler_indicado_ou_do_sistema(
      perfil_icc, platform::PERFIS_SRGB_SISTEMA(),
      "Perfil sRGB ICC não encontrado; indique perfilIcc (sRGB IEC61966-2.1)",
      "Não foi possível ler o perfil ICC: ");
  if (!bytes) return bytes;
  // The header: major version at byte 8, device class at 12, colour space at 16 and the
  // signature "acsp" at 36. PDF/A takes profiles of versions 2 to 4 only (a version 5 profile
  // is another format), and as an output intent only a display or a printer profile.
  const std::string_view perfil = *bytes;
  const auto versao = ler_u8(perfil, 8).value_or(0);
  if (perfil.size() < 128 || ler_etiqueta(perfil, 36) != "acsp" || versao < 2 || versao > 4) {
    return falha("O ficheiro indicado não parece ser um perfil ICC válido");
  }
  const auto classe = ler_etiqueta(perfil, 12);
  if (ler_etiqueta(perfil, 16) != "RGB " || (classe != "mntr" && classe != "prtr")) {
    return falha("O perfil ICC tem de ser RGB/sRGB");
  }
  return bytes;
}

Resultado<void> adicionar_intencao_saida(QPDF& documento, std::string perfil) {
    auto stream = documento.newStream(std::move(perfil));
    auto dict = stream.getDict();
    dict.replaceKey("/N", QPDFObjectHandle::newInteger(3));
    dict.replaceKey("/Alternate", QPDFObjectHandle::newName("/DeviceRGB"));

    auto intencao = QPDFObjectHandle::newDictionary();
    intencao.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
    intencao.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFA1"));
    intencao.replaceKey("/OutputConditionIdentifier", texto_pdf(kCondicaoSaida));
    intencao.replaceKey("/Info", texto_pdf(kCondicaoSaida));
    intencao.replaceKey("/DestOutputProfile", stream);
    intencao = adicionar_objeto(documento, intencao);

    auto catalogo = ler_dicionario(documento.getRoot());
    if (!catalogo) return catalogo.erro_como_valor();
    catalogo->replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intencao}));
  return {};
}

}  // namespace zavel::pdf
