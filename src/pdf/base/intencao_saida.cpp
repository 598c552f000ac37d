#include "pdf/base/intencao_saida.hpp"

#include <exception>
#include <set>
#include <string>
#include <vector>

#include "pdf/base/percorrer_conteudos.hpp"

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

// Components of a valid output profile, 0 when the profile cannot be an output intent's.
int componentes_perfil(QPDFObjectHandle perfil) {
  if (!perfil.isStream()) return 0;
  auto dados = perfil.getStreamData(qpdf_dl_generalized);
  if (dados->getSize() < 128) return 0;
  const std::string cabecalho(reinterpret_cast<const char*>(dados->getBuffer()), 128);
  const unsigned versao = static_cast<unsigned char>(cabecalho[8]);
  const std::string classe = cabecalho.substr(12, 4);
  const std::string espaco = cabecalho.substr(16, 4);
  if (cabecalho.compare(36, 4, "acsp") != 0 || versao < 2 || versao > 4) return 0;
  if (classe != "mntr" && classe != "prtr") return 0;
  int n = 0;
  if (espaco == "RGB ") n = 3;
  if (espaco == "CMYK") n = 4;
  if (espaco == "GRAY") n = 1;
  auto declarado = perfil.getDict().getKey("/N");
  if (!declarado.isInteger() || declarado.getIntValue() != n) return 0;
  return n;
}

}  // namespace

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
