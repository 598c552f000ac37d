#include "pdf/base/intencao_saida.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <set>
#include <string>
#include <vector>

#include "comum/leitura_bytes.hpp"
#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/percorrer_conteudos.hpp"
#include "pdf/base/texto_pdf.hpp"

namespace zavel::pdf {
namespace {

// The value under `chave` of a dictionary or of a stream's dictionary; null for anything
// else (qpdf throws on a lookup in a null that no document owns).
QPDFObjectHandle entrada(QPDFObjectHandle objeto, const std::string& chave) {
  if (objeto.isStream()) return objeto.getDict().getKey(chave);
  if (objeto.isDictionary()) return objeto.getKey(chave);
  return QPDFObjectHandle::newNull();
}

// A named resource of one category ("/ColorSpace", "/Pattern"...).
QPDFObjectHandle recurso(QPDFObjectHandle recursos, const std::string& categoria,
                         const std::string& nome) {
  return entrada(entrada(recursos, categoria), nome);
}

// The device colours the pages use, by number of components (3 RGB, 4 CMYK; grey goes with
// any intent and is not counted): colour operators, colour spaces set, named in a resource or
// under an Indexed, Separation, DeviceN or Pattern space, of images, shadings and
// transparency groups. A device space the resources map to a Default space is no use of it.
class CoresDispositivo : public VisitanteConteudo {
 public:
  std::set<int> componentes;
  // The resource dictionaries in force where DeviceCMYK was used, each once in a row: the
  // walk reads one content stream at a time, all of it with the same resources.
  std::vector<QPDFObjectHandle> recursos_cmyk;

  void operador(const std::string& op, std::vector<QPDFObjectHandle>& operandos,
                QPDFObjectHandle recursos) override {
    if (op == "rg" || op == "RG") {
      usar(3, recursos);
    } else if (op == "k" || op == "K") {
      usar(4, recursos);
    } else if ((op == "cs" || op == "CS") && !operandos.empty()) {
      anotar(operandos[0], recursos);
    } else if (op == "sh" && !operandos.empty() && operandos[0].isName()) {
      anotar(entrada(recurso(recursos, "/Shading", operandos[0].getName()), "/ColorSpace"),
             recursos);
    } else if ((op == "scn" || op == "SCN") && !operandos.empty() && operandos.back().isName()) {
      auto padrao = recurso(recursos, "/Pattern", operandos.back().getName());
      anotar(entrada(entrada(padrao, "/Shading"), "/ColorSpace"), recursos);
    } else if (op == "Do" && !operandos.empty() && operandos[0].isName()) {
      auto imagem = recurso(recursos, "/XObject", operandos[0].getName());
      if (imagem.isStream()) {
        auto dicionario = imagem.getDict();
        auto mascara = dicionario.getKey("/ImageMask");
        const bool so_mascara = mascara.isBool() && mascara.getBoolValue();
        if (dicionario.getKey("/Subtype").isNameAndEquals("/Image") && !so_mascara) {
          anotar(dicionario.getKey("/ColorSpace"), recursos);
        }
      }
    } else if (op == "ID") {
      // An inline image: its dictionary's pairs are the operands.
      for (std::size_t i = 0; i + 1 < operandos.size(); i += 2) {
        if (operandos[i].isNameAndEquals("/CS") || operandos[i].isNameAndEquals("/ColorSpace")) {
          anotar(operandos[i + 1], recursos);
        }
      }
    }
  }

  void grupo(QPDFObjectHandle grupo, QPDFObjectHandle recursos) override {
    if (entrada(grupo, "/S").isNameAndEquals("/Transparency")) {
      anotar(entrada(grupo, "/CS"), recursos);
    }
  }

 private:
  void usar(int n, QPDFObjectHandle recursos) {
    const char* padrao = n == 3 ? "/DefaultRGB" : "/DefaultCMYK";
    if (!recurso(recursos, "/ColorSpace", padrao).isNull()) return;
    componentes.insert(n);
    if (n == 4 && (recursos_cmyk.empty() || !recursos_cmyk.back().isSameObjectAs(recursos))) {
      recursos_cmyk.push_back(recursos);
    }
  }

  void anotar(QPDFObjectHandle espaco, QPDFObjectHandle recursos, int profundidade = 0) {
    if (profundidade > 10) return;  // a resource naming itself
    if (espaco.isName()) {
      const std::string nome = espaco.getName();
      if (nome == "/DeviceRGB" || nome == "/RGB") {
        usar(3, recursos);
      } else if (nome == "/DeviceCMYK" || nome == "/CMYK") {
        usar(4, recursos);
      } else if (nome != "/DeviceGray" && nome != "/G" && nome != "/Pattern") {
        anotar(recurso(recursos, "/ColorSpace", nome), recursos, profundidade + 1);
      }
      return;
    }
    if (!espaco.isArray() || espaco.getArrayNItems() < 2) return;
    auto familia = espaco.getArrayItem(0);
    if (familia.isNameAndEquals("/Indexed") || familia.isNameAndEquals("/I") ||
        familia.isNameAndEquals("/Pattern")) {
      anotar(espaco.getArrayItem(1), recursos, profundidade + 1);
    } else if ((familia.isNameAndEquals("/Separation") || familia.isNameAndEquals("/DeviceN")) &&
               espaco.getArrayNItems() > 2) {
      anotar(espaco.getArrayItem(2), recursos, profundidade + 1);
    }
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

// The catalog's first PDF/A output intent with a valid output profile, and the profile's
// number of components.
struct IntencaoPdfa {
  QPDFObjectHandle intencao;
  int componentes = 0;
};

std::optional<IntencaoPdfa> primeira_intencao_pdfa(QPDF& documento) {
  auto intencoes = documento.getRoot().getKey("/OutputIntents");
  if (!intencoes.isArray()) return std::nullopt;
  for (auto& intencao : intencoes.aitems()) {
    if (!intencao.isDictionary() || !intencao.getKey("/S").isNameAndEquals("/GTS_PDFA1")) {
      continue;
    }
    const int n = componentes_perfil(intencao.getKey("/DestOutputProfile"));
    if (n != 0) return IntencaoPdfa{intencao, n};
  }
  return std::nullopt;
}

// The resource dictionaries in force where the pages use DeviceCMYK.
std::vector<QPDFObjectHandle> recursos_com_cmyk(QPDF& documento) {
  CoresDispositivo cores;
  percorrer_conteudos(documento, cores);
  return std::move(cores.recursos_cmyk);
}

// A page with no resources at all is walked with a dictionary of the walk's own that nothing
// keeps: each such page receives an empty one, where a default space can go. Whether any did.
bool dar_recursos_as_paginas(QPDF& documento) {
  if (excesso_arvore_paginas(documento)) return false;  // the walk reads no page either
  bool dados = false;
  for (auto& pagina : QPDFPageDocumentHelper(documento).getAllPages()) {
    if (pagina.getAttribute("/Resources", false).isDictionary()) continue;
    pagina.getObjectHandle().replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    dados = true;
  }
  return dados;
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
    const auto pdfa = primeira_intencao_pdfa(documento);
    if (!pdfa) return std::nullopt;
    const int n = pdfa->componentes;
    CoresDispositivo cores;
    percorrer_conteudos(documento, cores);
    // The intent stays when it serves the device colours the pages use, or some of them:
    // sRGB in its place would mend the others only by breaking those.
    const bool serve = cores.componentes.count(n) > 0;
    const bool outras = std::any_of(cores.componentes.begin(), cores.componentes.end(),
                                    [n](int usado) { return usado != n; });
    if (outras && !serve) return std::nullopt;
    return pdfa->intencao;
  } catch (const std::exception&) {
    // A damaged catalog or profile: the finishing step adds its own intent.
  }
  return std::nullopt;
}

void tornar_cmyk_independente(QPDF& documento) {
  try {
    auto pdfa = primeira_intencao_pdfa(documento);
    if (!pdfa || pdfa->componentes != 4) return;
    auto recursos = recursos_com_cmyk(documento);
    if (recursos.empty()) return;
    if (dar_recursos_as_paginas(documento)) recursos = recursos_com_cmyk(documento);
    // One space for the whole document, over the intent's own profile stream.
    auto espaco = adicionar_objeto(
        documento, QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/ICCBased"),
                                               pdfa->intencao.getKey("/DestOutputProfile")}));
    for (auto& dicionario : recursos) {
      auto espacos = dicionario.getKey("/ColorSpace");
      if (!espacos.isDictionary()) {
        espacos = QPDFObjectHandle::newDictionary();
        dicionario.replaceKey("/ColorSpace", espacos);
      }
      espacos.replaceKey("/DefaultCMYK", espaco);
    }
  } catch (const std::exception&) {
    // A damaged catalog or profile: the pages stay as they are.
  }
}

}  // namespace zavel::pdf
