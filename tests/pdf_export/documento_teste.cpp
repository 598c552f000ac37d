/*
 * Helpers that build in-memory qpdf documents for tests. nova_stream makes a stream from raw bytes
 * and dictionary text, and documento_de_teste makes a blank PDF with the given number of pages,
 * each page getting its own content stream. stream_ilegivel makes a stream whose data provider
 * throws whenever the data is read.
 */
#include "pdf_export/documento_teste.hpp"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <stdexcept>

namespace zavel::teste {
namespace {

class FonteQueFalha : public QPDFObjectHandle::StreamDataProvider {
 public:
  explicit FonteQueFalha(std::string texto) : texto_(std::move(texto)) {}
  void provideStreamData(QPDFObjGen const&, Pipeline*) override {
    // Every read of the stream's data throws, carrying the text given at construction.
    throw std::runtime_error(texto_);
  }

 private:
  std::string texto_;
};

}  // namespace

QPDFObjectHandle nova_stream(QPDF& qpdf, const std::string& dados, const std::string& dicionario) {
  auto stream = qpdf.newStream(dados);
  auto entradas = QPDFObjectHandle::parse(&qpdf, dicionario);
  // The text is parsed in this document's context, so references such as "3 0 R" resolve here;
  // each parsed key is then copied into the stream's dictionary.
  for (const auto& chave : entradas.getKeys()) {
    stream.getDict().replaceKey(chave, entradas.getKey(chave));
  }
  return stream;
}

std::unique_ptr<QPDF> documento_de_teste(int paginas, const std::string& conteudo) {
  auto qpdf = std::make_unique<QPDF>();
  qpdf->emptyPDF();
  QPDFPageDocumentHelper paginas_doc(*qpdf);
  for (int i = 0; i < paginas; ++i) {
    auto pagina = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    pagina.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    // A new stream for each page, so equal text still yields separate stream objects.
    pagina.replaceKey("/Contents", nova_stream(*qpdf, conteudo));
    // false appends the page at the end, keeping pages in creation order.
    paginas_doc.addPage(QPDFPageObjectHelper(qpdf->makeIndirectObject(pagina)), false);
  }
  // A fixed /ID keeps the trailer the same on every run.
  qpdf->getTrailer().replaceKey("/ID",
                                QPDFObjectHandle::parse("[<00112233445566778899aabbccddeeff> "
                                                        "<ffeeddccbbaa99887766554433221100>]"));
  return qpdf;
}

QPDFObjectHandle stream_ilegivel(QPDF& qpdf, const std::string& texto_erro) {
  auto stream = qpdf.newStream();
  // Null filter and decode parameters mark the provided data as unfiltered.
  stream.replaceStreamData(std::make_shared<FonteQueFalha>(texto_erro), QPDFObjectHandle::newNull(),
                           QPDFObjectHandle::newNull());
  return stream;
}

}  // namespace zavel::teste
