/*
 * Builds test inputs in memory and on disk. The first is a temporary working folder with a
 * resources/fonts subfolder where tests drop font files. The second is a set of byte-level edits
 * to font files, made by finding a table through the directory that follows the 12-byte header.
 * The third is a one-page qpdf document that collects font resources and text operators. Fonts
 * added with adicionar_fonte reach the page's content stream only when bytes() runs, and
 * bytes_encriptados builds on that output.
 */
#include "pdf/fontes_fixtures.hpp"

#include <fstream>
#include <stdexcept>

namespace zavel::teste {

// atual_ is built from pasta_.caminho(), which works only because pasta_ is declared before atual_
// in the class and so is constructed first; create_directories then makes resources and fonts in
// one call.
PastaDeFontesDoTeste::PastaDeFontesDoTeste() : atual_(pasta_.caminho()) {
  fs::create_directories(fontes());
}

// The name is joined to fontes() as a relative path.
void PastaDeFontesDoTeste::colocar(std::string_view nome_ficheiro, std::string_view bytes) const {
  escrever_ficheiro(fontes() / nome_ficheiro, bytes);
}

namespace {

// Big-endian read of four bytes, so 00 00 01 0C gives 268; s.at throws std::out_of_range when
// fewer than four bytes remain after pos.
std::uint32_t u32(const std::string& s, std::size_t pos) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s.at(pos + i));
  return v;
}

// Position of the table's record in the table directory.
std::size_t registo_da_tabela(const std::string& fonte, std::string_view etiqueta) {
  // The table count is the big-endian 16-bit value at bytes 4 and 5; each record is 16 bytes (tag,
  // checksum, offset, length) after the 12-byte header, so record 2 starts at 12 + 32 = 44.
  const std::size_t n =
      (static_cast<unsigned char>(fonte.at(4)) << 8) | static_cast<unsigned char>(fonte.at(5));
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t registo = 12 + 16 * i;
    // compare matches only when etiqueta is exactly the four tag characters, so shorter tags must
    // be given space-padded.
    if (fonte.compare(registo, 4, etiqueta) == 0) return registo;
  }
  // A missing tag ends the search with an exception rather than a sentinel position.
  throw std::runtime_error("a fonte não tem a tabela " + std::string(etiqueta));
}

}  // namespace

std::string com_campo_u16(std::string fonte, std::string_view etiqueta, std::size_t deslocamento,
                          std::uint16_t valor) {
  // Bytes 8 to 11 of the record hold the table's offset from the start of the file; valor 0x1234
  // is then written as 0x12 followed by 0x34, and at() throws if the field falls past the end.
  const std::size_t inicio = u32(fonte, registo_da_tabela(fonte, etiqueta) + 8);
  fonte.at(inicio + deslocamento) = static_cast<char>(valor >> 8);
  fonte.at(inicio + deslocamento + 1) = static_cast<char>(valor & 0xff);
  return fonte;
}

std::string sem_tabela(std::string fonte, std::string_view etiqueta) {
  // Only the tag's first byte changes, for example "OS/2" becomes "XS/2", so the directory keeps
  // its size and every other offset stays valid.
  fonte.at(registo_da_tabela(fonte, etiqueta)) = 'X';
  return fonte;
}

// recursos_fonte_ keeps a handle to the dictionary placed under /Font, and adicionar_fonte adds
// keys through it after the page is made indirect; the content stream starts empty and is filled
// by bytes(); false appends the page at the end.
PdfDeTeste::PdfDeTeste() : qpdf_(QPDF::create()) {
  qpdf_->emptyPDF();
  recursos_fonte_ = QPDFObjectHandle::newDictionary();
  auto recursos = QPDFObjectHandle::newDictionary();
  recursos.replaceKey("/Font", recursos_fonte_);
  auto pagina = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  pagina.replaceKey("/Resources", recursos);
  pagina.replaceKey("/Contents", qpdf_->newStream(std::string()));
  qpdf_->addPage(qpdf_->makeIndirectObject(pagina), false);
}

// Only a direct dictionary is built, and it is not part of the document until passed to
// adicionar_fonte; a slash is prepended, so callers pass "Type1", not "/Type1".
QPDFObjectHandle PdfDeTeste::fonte_simples(std::string_view subtipo, std::string_view nome_base) {
  auto fonte = QPDFObjectHandle::newDictionary();
  fonte.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
  fonte.replaceKey("/Subtype", QPDFObjectHandle::newName("/" + std::string(subtipo)));
  fonte.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + std::string(nome_base)));
  return fonte;
}

QPDFObjectHandle PdfDeTeste::adicionar_fonte(QPDFObjectHandle fonte) {
  // An already indirect font is reused as is, so the same object can be registered under two keys.
  auto indireta = fonte.isIndirect() ? fonte : qpdf_->makeIndirectObject(fonte);
  // Keys count up from /F1; the first font's text is placed at y = 780, the second at 760, each
  // one 20 points lower.
  const std::string chave = "/F" + std::to_string(++contador_);
  recursos_fonte_.replaceKey(chave, indireta);
  conteudo_ += "BT " + chave + " 12 Tf 72 " + std::to_string(800 - 20 * contador_) +
               " Td (Ola mundo) Tj ET\n";
  return indireta;
}

std::string PdfDeTeste::bytes() {
  QPDFObjectHandle pagina = qpdf_->getAllPages().at(0);
  // The whole of conteudo_ replaces the stream data on each call, and null filter and decode
  // parameters store it unfiltered.
  pagina.getKey("/Contents")
      .replaceStreamData(conteudo_, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  QPDFWriter escritor(*qpdf_);
  escritor.setOutputMemory();
  // A static ID keeps the output byte-identical from run to run.
  escritor.setStaticID(true);
  escritor.write();
  auto buffer = escritor.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

std::string PdfDeTeste::bytes_encriptados(const char* senha_utilizador) {
  // The plain output is reopened in a separate QPDF, so qpdf_ itself is never encrypted and can
  // still be written plainly.
  const std::string simples = bytes();
  auto copia = QPDF::create();
  copia->processMemoryFile("teste", simples.data(), simples.size());
  QPDFWriter escritor(*copia);
  escritor.setOutputMemory();
  // The owner password is fixed as "dono"; every permission flag is true, printing is full and
  // metadata is encrypted too; unlike bytes(), no static ID is set.
  escritor.setR6EncryptionParameters(senha_utilizador, "dono", true, true, true, true, true, true,
                                     qpdf_r3p_full, true);
  escritor.write();
  auto buffer = escritor.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

}  // namespace zavel::teste
