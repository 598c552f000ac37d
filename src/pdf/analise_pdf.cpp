#include "pdf/analise_pdf.hpp"

#include <exception>
#include <qpdf/Pipeline.hh>
#include <vector>

#include "comum/base64.hpp"
#include "pdf/documento_pdf.hpp"

namespace zavel::pdf {
namespace {

constexpr std::string_view kMarcaPdfa = "pdfaid:part";

// No real XMP packet comes near this; past it the metadata counts as undecodable, so a
// stream that inflates without end costs bounded time.
constexpr std::size_t kLimiteMetadados = 256u << 20;

// Searches the bytes streamed through it for kMarcaPdfa, keeping only the last few bytes.
class ProcuraMarca : public Pipeline {
 public:
  ProcuraMarca() : Pipeline("procura pdfaid", nullptr) {}

  void write(unsigned char const* dados, size_t n) override {
    total_ += n;
    if (total_ > kLimiteMetadados) {
      excedido_ = true;
      throw std::length_error("metadados demasiado grandes");
    }
    if (encontrado_) return;
    janela_.append(reinterpret_cast<const char*>(dados), n);
    if (janela_.find(kMarcaPdfa) != std::string::npos) {
      encontrado_ = true;
      janela_.clear();
    } else if (janela_.size() >= kMarcaPdfa.size()) {
      janela_.erase(0, janela_.size() - (kMarcaPdfa.size() - 1));
    }
  }
  void finish() override {}

  bool encontrado() const { return encontrado_ && !excedido_; }

 private:
  std::string janela_;
  std::size_t total_ = 0;
  bool encontrado_ = false;
  bool excedido_ = false;
};

bool eh_nome(QPDFObjectHandle objeto, const char* nome) {
  return objeto.isNameAndEquals(nome);
}

bool dicionario_de_assinatura(QPDF& documento, QPDFObjectHandle dicionario) {
  if (eh_nome(dicionario.getKey("/FT"), "/Sig")) return true;
  return eh_nome(dicionario.getKey("/Type"), "/Sig") &&
         !objeto_pdf_nulo(documento, dicionario.getKey("/ByteRange")) &&
         !objeto_pdf_nulo(documento, dicionario.getKey("/Contents"));
}

}  // namespace

nlohmann::ordered_json para_json(const ResultadoAnalisePdf& r) {
  nlohmann::ordered_json j;
  j["valido"] = r.valido;
  j["encriptado"] = r.encriptado;
  j["assinado"] = r.assinado;
  j["pdfa"] = r.pdfa;
  return j;
}

bool objeto_pdf_nulo(QPDF&, QPDFObjectHandle objeto) {
  // qpdf resolves references as it reads them; a reference to no object reads as null.
  return objeto.isNull();
}

bool procurar_assinatura(QPDF& documento, QPDFObjectHandle objeto,
                         ReferenciasVisitadas& visitados) {
  std::vector<QPDFObjectHandle> pendentes{objeto};
  while (!pendentes.empty()) {
    QPDFObjectHandle atual = pendentes.back();
    pendentes.pop_back();
    if (atual.isIndirect() && !visitados.insert(atual.getObjGen()).second) continue;
    if (atual.isArray()) {
      const int n = atual.getArrayNItems();
      for (int i = n - 1; i >= 0; --i) pendentes.push_back(atual.getArrayItem(i));
    } else if (atual.isDictionary()) {
      if (dicionario_de_assinatura(documento, atual)) return true;
      const auto chaves = atual.getKeys();
      for (auto it = chaves.rbegin(); it != chaves.rend(); ++it) {
        pendentes.push_back(atual.getKey(*it));
      }
    }
    // Streams, scalars and null end here.
  }
  return false;
}

bool documento_assinado(QPDF& documento) {
  // Each object of the table is walked from the top. One visited set serves all of them:
  // an object already reached was walked in full by an earlier search that found nothing,
  // so walking it again cannot change the answer, and the whole search stays linear.
  ReferenciasVisitadas visitados;
  for (auto& objeto : documento.getAllObjects()) {
    if (procurar_assinatura(documento, objeto, visitados)) return true;
  }
  return false;
}

bool declara_pdfa(QPDF& documento) {
  try {
    auto catalogo = documento.getTrailer().getKey("/Root");
    if (!catalogo.isDictionary()) return false;
    auto metadados = catalogo.getKey("/Metadata");
    if (!metadados.isStream()) return false;
    auto filtro = metadados.getDict().getKey("/Filter");
    const bool filtrado = filtro.isName() || (filtro.isArray() && filtro.getArrayNItems() > 0);
    ProcuraMarca procura;
    bool tentou_filtrar = false;
    const bool ok = metadados.pipeStreamData(&procura, &tentou_filtrar, 0,
                                             filtrado ? qpdf_dl_all : qpdf_dl_none, true);
    if (!ok || (filtrado && !tentou_filtrar)) return false;
    return procura.encontrado();
  } catch (const std::exception&) {
    return false;
  }
}

ResultadoAnalisePdf analisar_pdf_bytes(std::string bytes) {
  ResultadoAnalisePdf r;
  try {
    auto qpdf_ptr = QPDF::create();
    QPDF& qpdf = *qpdf_ptr;
    qpdf.setSuppressWarnings(true);
    try {
      qpdf.processMemoryFile("analise", bytes.data(), bytes.size());
    } catch (const QPDFExc& e) {
      // A file locked with a user password is a PDF and is encrypted, but nothing inside
      // can be read without the password.
      if (erro_de_senha(e)) return ResultadoAnalisePdf{true, true, false, false};
      return r;
    }
    r.encriptado = qpdf.getTrailer().hasKey("/Encrypt");
    r.assinado = documento_assinado(qpdf);
    r.pdfa = declara_pdfa(qpdf);
    r.valido = true;
  } catch (const std::exception&) {
    // The object table itself could not be read: not a PDF we can load.
    return ResultadoAnalisePdf{};
  }
  return r;
}

Resultado<ResultadoAnalisePdf> analisar_pdf_base64(const std::string& base64) {
  auto bytes = descodificar_base64(base64);
  if (!bytes) return falha("O PDF em base64 é inválido: " + bytes.erro());
  return analisar_pdf_bytes(std::move(bytes).valor());
}

}  // namespace zavel::pdf
