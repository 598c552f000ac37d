#include "pdf/base/intencao_saida.hpp"

#include <exception>
#include <set>
#include <string>
#include <vector>

#include "comum/leitura_bytes.hpp"
#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/percorrer_conteudos.hpp"
#include "pdf/base/texto_pdf.hpp"

namespace zavel::pdf {
namespace {

// Components of a device colour space named directly or through an Indexed base; 0 for any
// other space (grey, CIE-based, patterns).
int componentes_dispositivo(QPDFObjectHandle espaco) {
  if (espaco.isArray() && espaco.getArrayNItems() >= 2 &&
      espaco.getArrayItem(0).isNameAndEquals("/Indexed")) {
    espaco = espaco.getArrayItem(1);
  }
  if (!espaco.isName()) return 0;
  const std::string nome = espaco.getName();
  if (nome == "/DeviceRGB" || nome == "/RGB") return 3;
  if (nome == "/DeviceCMYK" || nome == "/CMYK") return 4;
  return 0;
}

class CoresDispositivo : public VisitanteConteudo {
 public:
  std::set<int> componentes;

  void operador(const std::string& op, std::vector<QPDFObjectHandle>& operandos,
                QPDFObjectHandle recursos) override {
    if (op == "rg" || op == "RG") {
      componentes.insert(3);
    } else if (op == "k" || op == "K") {
      componentes.insert(4);
    } else if ((op == "cs" || op == "CS") && !operandos.empty() && operandos[0].isName()) {
      auto nome = operandos[0];
      auto nomeado = recursos.getKey("/ColorSpace").getKey(nome.getName());
      anotar(nomeado.isNull() ? nome : nomeado);
    } else if (op == "ID") {
      // An inline image: its dictionary's pairs are the operands.
      for (std::size_t i = 0; i + 1 < operandos.size(); i += 2) {
        if (operandos[i].isNameAndEquals("/CS") || operandos[i].isNameAndEquals("/ColorSpace")) {
          auto espaco = operandos[i + 1];
          auto nomeado = espaco.isName() ? recursos.getKey("/ColorSpace").getKey(espaco.getName())
                                         : QPDFObjectHandle::newNull();
          anotar(nomeado.isNull() ? espaco : nomeado);
        }
      }
    }
  }

  void xobjeto(QPDFObjectHandle xobjeto) override {
    auto dicionario = xobjeto.getDict();
    if (dicionario.getKey("/Subtype").isNameAndEquals("/Image")) {
      anotar(dicionario.getKey("/ColorSpace"));
    }
  }

 private:
  void anotar(QPDFObjectHandle espaco) {
    if (int n = componentes_dispositivo(espaco)) componentes.insert(n);
  }
};

constexpr char kCondicaoSaida[] = "sRGB IEC61966-2.1";

// Components of a valid output profile, 0 when the profile cannot be an output intent's.
int componentes_perfil(QPDFObjectHandle perfil) {
  if (!perfil.isStream()) return 0;
  auto dados = perfil.getStreamData(qpdf_dl_generalized);
  const auto cabecalho = ler_cabecalho_icc(
      std::string_view(reinterpret_cast<const char*>(dados->getBuffer()), dados->getSize()));
  if (!cabecalho || !cabecalho->de_saida()) return 0;
  const int n = cabecalho->componentes();
  auto declarado = perfil.getDict().getKey("/N");
  if (n == 0 || !declarado.isInteger() || declarado.getIntValue() != n) return 0;
  return n;
}

}  // namespace

std::string perfil_srgb_embutido() {
  return std::string(reinterpret_cast<const char*>(PERFIL_SRGB_EMBUTIDO.data()),
                     PERFIL_SRGB_EMBUTIDO.size());
}

int CabecalhoIcc::componentes() const {
  if (espaco == "RGB ") return 3;
  if (espaco == "CMYK") return 4;
  if (espaco == "GRAY") return 1;
  return 0;
}

std::optional<CabecalhoIcc> ler_cabecalho_icc(std::string_view perfil) {
  // The major version is byte 8, the device class byte 12, the colour space byte 16.
  const auto versao = ler_u8(perfil, 8).value_or(0);
  if (perfil.size() < 128 || ler_etiqueta(perfil, 36) != "acsp" || versao < 2 || versao > 4) {
    return std::nullopt;
  }
  return CabecalhoIcc{versao, std::string(*ler_etiqueta(perfil, 12)),
                      std::string(*ler_etiqueta(perfil, 16))};
}

Resultado<QPDFObjectHandle> adicionar_intencao_srgb(QPDF& documento, std::string perfil,
                                                    GuardarPerfil guardar) {
  try {
    QPDFObjectHandle stream;
    if (guardar == GuardarPerfil::comprimido) {
      auto comprimido =
          adicionar_stream(documento, QPDFObjectHandle::newDictionary(), std::move(perfil));
      if (!comprimido) return comprimido;
      stream = *comprimido;
    } else {
      stream = documento.newStream(std::move(perfil));
    }
    stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    stream.getDict().replaceKey("/Alternate", QPDFObjectHandle::newName("/DeviceRGB"));
    auto intencao = QPDFObjectHandle::newDictionary();
    intencao.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
    intencao.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFA1"));
    intencao.replaceKey("/OutputConditionIdentifier", texto_pdf(kCondicaoSaida));
    intencao.replaceKey("/Info", texto_pdf(kCondicaoSaida));
    intencao.replaceKey("/DestOutputProfile", stream);
    return adicionar_objeto(documento, intencao);
  } catch (const std::exception& e) {
    return falha(e.what());
  }
}

Resultado<void> definir_intencao_unica(QPDF& documento, QPDFObjectHandle intencao) {
  try {
    auto catalogo = ler_dicionario(documento.getRoot());
    if (!catalogo) return catalogo.erro_como_valor();
    catalogo->replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intencao}));
  } catch (const std::exception& e) {
    return falha(e.what());
  }
  return {};
}

std::optional<QPDFObjectHandle> intencao_pdfa_a_manter(QPDF& documento) {
  try {
    auto intencoes = documento.getRoot().getKey("/OutputIntents");
    if (!intencoes.isArray()) return std::nullopt;
    for (auto& intencao : intencoes.aitems()) {
      if (!intencao.isDictionary() || !intencao.getKey("/S").isNameAndEquals("/GTS_PDFA1")) {
        continue;
      }
      const int n = componentes_perfil(intencao.getKey("/DestOutputProfile"));
      if (n == 0) continue;
      CoresDispositivo cores;
      percorrer_conteudos(documento, cores);
      for (int usado : cores.componentes) {
        if (usado != n) return std::nullopt;
      }
      return intencao;
    }
  } catch (const std::exception&) {
    // A damaged catalog or profile: the finishing step adds its own intent.
  }
  return std::nullopt;
}

}  // namespace zavel::pdf
