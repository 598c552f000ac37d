#include "pdf/base/leitura_objetos.hpp"

#include <charconv>
#include <qpdf/Pipeline.hh>
#include <stdexcept>

namespace zavel::pdf {
namespace {

// Keeps the decoded bytes, up to the limit.
class Limitado : public Pipeline {
 public:
  Limitado(std::string& destino, std::size_t limite)
      : Pipeline("dados limitados", nullptr), d_(destino), limite_(limite) {}
  void write(unsigned char const* dados, size_t n) override {
    if (d_.size() > limite_ || n > limite_ - d_.size()) {
      excedido_ = true;
      throw std::length_error("dados demasiado grandes");
    }
    d_.append(reinterpret_cast<const char*>(dados), n);
  }
  void finish() override {}
  bool excedido() const { return excedido_; }

 private:
  std::string& d_;
  std::size_t limite_;
  bool excedido_ = false;
};

}  // namespace

bool acrescentar_dados_stream(QPDFObjectHandle stream, std::string& destino, std::size_t limite) {
  const std::size_t antes = destino.size();
  Limitado limitado(destino, limite);
  bool lido = false;
  try {
    lido = stream.pipeStreamData(&limitado, 0, qpdf_dl_all, true);
  } catch (const std::length_error&) {
    if (!limitado.excedido()) throw;
  }
  if (lido && !limitado.excedido()) return true;
  destino.resize(antes);
  return false;
}

std::string erro_tipo(std::string_view esperado, QPDFObjectHandle objeto) {
  return "operation for " + std::string(esperado) + " attempted on object of type " +
         objeto.getTypeName();
}

Resultado<QPDFObjectHandle> ler_dicionario(QPDFObjectHandle objeto) {
  if (!objeto.isDictionary()) return falha(erro_tipo("dictionary", objeto));
  return objeto;
}

Resultado<float> ler_numero_float(QPDFObjectHandle objeto) {
  if (objeto.isInteger()) return static_cast<float>(objeto.getIntValue());
  if (!objeto.isReal()) return falha(erro_tipo("number", objeto));
  std::string texto = objeto.getRealValue();
  if (!texto.empty() && texto.front() == '+') texto.erase(0, 1);
  float valor = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size()) {
    return static_cast<float>(objeto.getNumericValue());
  }
  return valor;
}

std::variant<Retangulo, NaoRetangulo> ler_retangulo(QPDFObjectHandle valor, ItensIndiretos itens) {
  if (!valor.isArray()) return NaoRetangulo{DefeitoRetangulo::nao_e_lista, valor};
  if (valor.getArrayNItems() != 4) return NaoRetangulo{DefeitoRetangulo::sem_quatro_itens, valor};
  Retangulo r;
  double* numeros[] = {&r.x1, &r.y1, &r.x2, &r.y2};
  for (int i = 0; i < 4; ++i) {
    auto item = valor.getArrayItem(i);
    const bool aceite = itens == ItensIndiretos::seguir || !item.isIndirect();
    if (aceite && item.isInteger()) {
      *numeros[i] = static_cast<double>(item.getIntValue());
    } else if (aceite && item.isReal()) {
      *numeros[i] = ler_numero_float(item).valor();
    } else {
      return NaoRetangulo{DefeitoRetangulo::item_nao_numerico, item};
    }
  }
  return r;
}

}  // namespace zavel::pdf
