/*
 * Reads PDF values for the object model. Streams are decoded through a Limitado pipeline that
 * counts bytes against a limit and throws length_error once a write would pass it. passar_stream
 * turns that throw back into a flagged result, so callers decide by the flag. Numbers are read as
 * single-precision floats from qpdf's decimal text, and rectangles from four-item arrays, each
 * failure naming the object at fault.
 */
#include "pdf/base/leitura_objetos.hpp"

#include <charconv>
#include <qpdf/Pipeline.hh>
#include <stdexcept>

namespace zavel::pdf {
namespace {

// Keeps the decoded bytes, or only counts them without a destination, up to the limit.
class Limitado : public Pipeline {
 public:
  // The count starts at what destino already holds, so the limit bounds the whole string and not
  // only the new bytes.
  Limitado(std::string* destino, std::size_t limite)
      : Pipeline("dados limitados", nullptr),
        d_(destino),
        contados_(destino ? destino->size() : 0),
        limite_(limite) {}
  void write(unsigned char const* dados, size_t n) override {
    // Written so the sum never overflows: with limite 100 and 90 counted, a write of 20 fails
    // because 20 > 100 - 90. The first clause catches a destino that was already larger than the
    // limit.
    if (contados_ > limite_ || n > limite_ - contados_) {
      excedido_ = true;
      throw std::length_error("dados demasiado grandes");
    }
    contados_ += n;
    if (d_) d_->append(reinterpret_cast<const char*>(dados), n);
  }
  void finish() override {}
  bool excedido() const { return excedido_; }
  std::size_t contados() const { return contados_; }

 private:
  std::string* d_;
  std::size_t contados_;
  std::size_t limite_;
  bool excedido_ = false;
};

// How the stream went through a pipeline: whether qpdf read it without error, and whether it
// applied the filters (it does not apply those it lacks at the level asked).
struct Passagem {
  bool sem_erro = false;
  bool filtrado = false;
};

// Passing the limit is no error here: the pipeline tells it.
Passagem passar_stream(QPDFObjectHandle stream, Limitado& limitado,
                       qpdf_stream_decode_level_e nivel, bool suprimir_avisos) {
  Passagem passagem;
  try {
    passagem.sem_erro =
        stream.pipeStreamData(&limitado, &passagem.filtrado, 0, nivel, suprimir_avisos);
  } catch (const std::length_error&) {
    // A length_error that the limit did not raise comes from elsewhere and goes on to the caller.
    if (!limitado.excedido()) throw;
  }
  return passagem;
}

}  // namespace

bool acrescentar_dados_stream(QPDFObjectHandle stream, std::string& destino, std::size_t limite) {
  const std::size_t antes = destino.size();
  Limitado limitado(&destino, limite);
  // Only filtrado is checked, so data that qpdf read with an error but filtered fully still counts
  // as appended.
  if (passar_stream(stream, limitado, qpdf_dl_all, true).filtrado && !limitado.excedido()) {
    return true;
  }
  // Drops any partial data written before the failure.
  destino.resize(antes);
  return false;
}

DescodificacaoStream descodificar_sem_guardar(QPDFObjectHandle stream, std::size_t& restantes) {
  Limitado limitado(nullptr, restantes);
  const auto passagem = passar_stream(stream, limitado, qpdf_dl_specialized, false);
  // restantes is left untouched when the limit is passed.
  if (limitado.excedido()) return DescodificacaoStream::excede_limite;
  restantes -= limitado.contados();
  return passagem.sem_erro && passagem.filtrado ? DescodificacaoStream::completa
                                                : DescodificacaoStream::falhou;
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
  // from_chars accepts no leading plus sign, which a PDF real may carry.
  if (!texto.empty() && texto.front() == '+') texto.erase(0, 1);
  float valor = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size()) {
    // Text that from_chars cannot read whole, or that lies beyond a float's range, falls back on
    // qpdf's own conversion.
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
    // With recusar, a reference to a number is refused like a non-number.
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
