#include "pdf/analise_pdf.hpp"

#include <exception>
#include <optional>
#include <qpdf/Pipeline.hh>
#include <vector>

#include "pdf/base/documento_pdf.hpp"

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

namespace {

bool tem_filtro(QPDFObjectHandle dicionario) {
  auto filtro = dicionario.getKey("/Filter");
  return filtro.isName() || (filtro.isArray() && filtro.getArrayNItems() > 0);
}

// The stream's content, decoded through its filters when it has any, holds the mark.
bool stream_tem_marca(QPDFObjectHandle metadados) {
  const bool filtrado = tem_filtro(metadados.getDict());
  ProcuraMarca procura;
  bool tentou_filtrar = false;
  const bool ok = metadados.pipeStreamData(&procura, &tentou_filtrar, 0,
                                           filtrado ? qpdf_dl_all : qpdf_dl_none, true);
  if (!ok || (filtrado && !tentou_filtrar)) return false;
  return procura.encontrado();
}

bool espaco_pdf(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// The bytes the file stores for a stream, found from its offset in the cross-reference
// table: after the dictionary's ">>", the keyword `stream` and its end of line, `Length`
// bytes. qpdf would hand them over decrypted; these are as the file holds them.
std::optional<std::string> bytes_guardados(QPDF& documento, QPDFObjectHandle stream,
                                           std::string_view ficheiro) {
  if (!stream.isIndirect()) return std::nullopt;
  const auto tabela = documento.getXRefTable();
  const auto entrada = tabela.find(stream.getObjGen());
  if (entrada == tabela.end() || entrada->second.getType() != 1) return std::nullopt;
  auto comprimento = stream.getDict().getKey("/Length");
  if (!comprimento.isInteger() || comprimento.getIntValue() < 0) return std::nullopt;
  for (auto p = ficheiro.find("stream", static_cast<std::size_t>(entrada->second.getOffset()));
       p != std::string_view::npos; p = ficheiro.find("stream", p + 1)) {
    std::size_t antes = p;
    while (antes > 0 && espaco_pdf(ficheiro[antes - 1])) --antes;
    if (antes < 2 || ficheiro.substr(antes - 2, 2) != ">>") continue;
    std::size_t inicio = p + 6;
    if (ficheiro.substr(inicio, 2) == "\r\n") {
      inicio += 2;
    } else if (inicio < ficheiro.size() && ficheiro[inicio] == '\n') {
      inicio += 1;
    } else {
      return std::nullopt;
    }
    const auto n = static_cast<std::size_t>(comprimento.getIntValue());
    if (inicio > ficheiro.size() || n > ficheiro.size() - inicio) return std::nullopt;
    return std::string(ficheiro.substr(inicio, n));
  }
  return std::nullopt;
}

// The stored bytes, decoded by the stream's own filters in a document of their own, where
// no decryption applies.
bool bytes_guardados_tem_marca(QPDFObjectHandle metadados, std::string bytes) {
  auto avulso = novo_qpdf_vazio();
  auto dicionario = metadados.getDict();
  auto copia = avulso->newStream();
  auto direto = [](QPDFObjectHandle o) { return QPDFObjectHandle::parse(o.unparseResolved()); };
  copia.replaceStreamData(bytes, direto(dicionario.getKey("/Filter")),
                          direto(dicionario.getKey("/DecodeParms")));
  return stream_tem_marca(copia);
}

}  // namespace

bool declara_pdfa(QPDF& documento) {
  return declara_pdfa(documento, std::nullopt);
}

bool declara_pdfa(QPDF& documento, std::optional<std::string_view> ficheiro) {
  try {
    auto catalogo = documento.getTrailer().getKey("/Root");
    if (!catalogo.isDictionary()) return false;
    auto metadados = catalogo.getKey("/Metadata");
    if (!metadados.isStream()) return false;
    if (!ficheiro || !documento.getTrailer().hasKey("/Encrypt")) {
      return stream_tem_marca(metadados);
    }
    auto guardados = bytes_guardados(documento, metadados, *ficheiro);
    return guardados && bytes_guardados_tem_marca(metadados, std::move(*guardados));
  } catch (const std::exception&) {
    // Metadata that cannot be read declare nothing: the answer is "no", not a failure.
    return false;
  }
}

ResultadoAnalisePdf analisar_pdf_bytes(std::string_view bytes) {
  ResultadoAnalisePdf r;
  try {
    auto qpdf_ptr = novo_qpdf();
    QPDF& qpdf = *qpdf_ptr;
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
    r.pdfa = declara_pdfa(qpdf, bytes);
    r.valido = true;
  } catch (const std::exception&) {
    // The object table itself could not be read: not a PDF we can load.
    return ResultadoAnalisePdf{};
  }
  return r;
}

Resultado<ResultadoAnalisePdf> analisar_pdf_recebido(ConteudoRecebido pdf) {
  auto bytes = bytes_do_pdf_recebido(pdf);
  if (!bytes) return bytes.erro_como_valor();
  return analisar_pdf_bytes(*bytes);
}

Resultado<ResultadoAnalisePdf> analisar_pdf_base64(const std::string& base64) {
  return analisar_pdf_recebido(ConteudoRecebido::de_base64(base64));
}

}  // namespace zavel::pdf
