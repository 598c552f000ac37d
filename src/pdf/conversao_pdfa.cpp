#include "pdf/conversao_pdfa.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "comum/base64.hpp"
#include "comum/fronteira.hpp"
#include "comum/utf8_substituir.hpp"
#include "pdf/ajuste_fonte.hpp"
#include "pdf/analise_pdf.hpp"
#include "pdf/base/arvore_paginas.hpp"
#include "pdf/base/descritor_fonte.hpp"
#include "pdf/base/documento_pdf.hpp"
#include "pdf/base/ficheiro_fonte.hpp"
#include "pdf/base/gravar_pdf.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/codigos_mostrados.hpp"
#include "pdf/pdfa.hpp"
#include "pdf/resolver_fonte.hpp"

namespace zavel::pdf {
namespace {

constexpr char kErroEncriptado[] = "Não é possível converter um PDF encriptado.";
constexpr char kErroAssinado[] =
    "Não é possível converter um PDF assinado: a conversão quebraria a assinatura.";
constexpr char kErroPaginas[] = "Não foi possível ler as páginas do PDF: ";

std::string aviso_fonte(const std::string& nome_base) {
  return "A fonte '" + nome_base + "' não está incorporada e não foi possível incorporá-la.";
}

// A name object's bytes as text, without the slash qpdf keeps in front.
std::string texto_do_nome(QPDFObjectHandle nome) {
  std::string bytes = nome.getName();
  if (!bytes.empty() && bytes.front() == '/') bytes.erase(0, 1);
  return utf8_com_substituicao(bytes);
}

bool subtipo_candidato(const std::string& subtipo) {
  return subtipo == "Type1" || subtipo == "TrueType" || subtipo.rfind("CIDFont", 0) == 0;
}

bool tem_ficheiro_de_fonte(QPDFObjectHandle descritor) {
  return descritor.isDictionary() &&
         (descritor.hasKey("/FontFile") || descritor.hasKey("/FontFile2") ||
          descritor.hasKey("/FontFile3"));
}

// A subset's name starts with a tag of six capitals and "+": its file holds only some glyphs
// and another font file would not fit it.
bool eh_subconjunto(const std::string& nome_base, std::string& familia) {
  const auto mais = nome_base.find('+');
  if (mais == std::string::npos) {
    familia = nome_base;
    return false;
  }
  const std::string_view prefixo(nome_base.data(), mais);
  const bool etiqueta =
      prefixo.size() == 6 &&
      prefixo.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
  familia = nome_base.substr(mais + 1);
  return etiqueta;
}

QPDFObjectHandle inteiro(long long v) {
  return QPDFObjectHandle::newInteger(v);
}

// The descriptor the embedded font gets: a copy of its own (a dictionary, direct or by
// reference) or a new one. Nothing when the font's entries do not allow either.
std::optional<QPDFObjectHandle> escolher_descritor(QPDFObjectHandle fonte_pdf,
                                                   const FicheiroFonte& fonte) {
  auto atual = fonte_pdf.getKey("/FontDescriptor");
  if (atual.isIndirect()) {
    if (!atual.isDictionary()) return std::nullopt;  // leads nowhere, or to no dictionary
    return atual.shallowCopy();
  }
  if (atual.isDictionary()) return atual.shallowCopy();
  auto nome_base = fonte_pdf.getKey("/BaseFont");
  if (!nome_base.isName()) return std::nullopt;
  // A font that had none gets one from its file, marked nonsymbolic as before the encoding
  // is settled (see aplicar_ajuste).
  return descritor_fonte(fonte, nome_base.getName(), CodigosFonte::latinos);
}

// Font files read during one conversion, by path; nullptr for a file that could not be read
// or parsed. Documents often name one family in many font dictionaries (one per page, say):
// the file is then read once, and its embedded copies share one buffer in memory.
struct FonteLida {
  FicheiroFonte fonte;
  std::shared_ptr<Buffer> conteudo;
};
using FontesLidas = std::map<std::filesystem::path, std::shared_ptr<const FonteLida>>;

// What one conversion remembers between candidates. Many dictionaries naming one family
// (thousands in a hostile file) cost one folder search; the bytes embedded are counted
// against the conversion's limit.
struct EstadoIncorporacao {
  FontesLidas lidas;
  std::map<std::string, std::optional<std::filesystem::path>> caminhos;
  std::size_t bytes_restantes = LIMITE_BYTES_FONTES_INCORPORADAS;
  CodigosMostrados mostrados;
};

// The codes the pages show with the candidate; nothing when they cannot be known (a content
// stream that does not read, a CMap other than Identity).
const std::set<unsigned>* codigos_do_candidato(const CandidatoFonte& candidato,
                                               const CodigosMostrados& mostrados) {
  static const std::set<unsigned> nenhum;
  if (!mostrados.completo || mostrados.cmap_desconhecido.count(candidato.objeto)) return nullptr;
  auto it = mostrados.por_fonte.find(candidato.objeto);
  return it == mostrados.por_fonte.end() ? &nenhum : &it->second;
}

std::optional<std::filesystem::path> caminho_da_familia(const std::string& familia,
                                                        EstadoIncorporacao& estado) {
  auto [it, nova] = estado.caminhos.try_emplace(familia);
  if (nova) it->second = resolver_ficheiro_fonte(familia);
  return it->second;
}

const FonteLida* ler_fonte(const std::filesystem::path& caminho, FontesLidas& lidas) {
  auto [it, nova] = lidas.try_emplace(caminho);
  if (nova) {
    if (auto fonte = FicheiroFonte::abrir(caminho)) {
      const std::string& bytes = fonte->bytes();
      auto conteudo = std::make_shared<Buffer>(bytes.size());
      std::copy(bytes.begin(), bytes.end(), conteudo->getBuffer());
      it->second = std::make_shared<const FonteLida>(
          FonteLida{std::move(fonte).valor(), std::move(conteudo)});
    }
  }
  return it->second.get();
}

// A page that an independent reader cannot read whole (a tree that loops, a page that is no
// dictionary, a content stream that does not decode) would be written as broken as it came,
// under a label that promises a readable file. qpdf's text of what it found says why.
Resultado<void> exigir_paginas_inteiras(QPDF& documento, std::size_t bytes_ficheiro) {
  return na_fronteira(kErroPaginas, [&]() -> Resultado<void> {
    auto paginas = ler_paginas_inteiras(documento, limite_conteudo_paginas(bytes_ficheiro));
    if (!paginas) return falha(kErroPaginas + paginas.erro());
    return {};
  });
}

bool incorporar_fonte(QPDF& documento, const CandidatoFonte& candidato,
                      EstadoIncorporacao& estado) {
  if (candidato.subtipo != "TrueType" && candidato.subtipo != "CIDFontType2") return false;
  std::string familia;
  if (eh_subconjunto(candidato.nome_base, familia)) return false;
  const auto caminho = caminho_da_familia(familia, estado);
  if (!caminho) return false;
  const FonteLida* lida = ler_fonte(*caminho, estado.lidas);
  if (!lida || !lida->fonte.incorporacao_permitida()) return false;
  const std::size_t tamanho = lida->conteudo->getSize();
  if (tamanho > estado.bytes_restantes) return false;

  auto fonte_pdf = documento.getObjectByObjGen(candidato.objeto);
  if (!fonte_pdf.isDictionary()) return false;
  auto descritor = escolher_descritor(fonte_pdf, lida->fonte);
  if (!descritor) return false;
  // A program whose widths disagree with the ones the pages are laid out with would make
  // the file lie about its conformance: the font then stays unembedded.
  const auto* codigos = codigos_do_candidato(candidato, estado.mostrados);
  if (!codigos) return false;
  const auto ajuste = planear_ajuste(fonte_pdf, lida->fonte, *codigos);
  if (!ajuste) return false;
  aplicar_ajuste(fonte_pdf, *descritor, *ajuste);

  // The whole file, uncompressed, with its size in Length1 as TrueType font files need.
  auto ficheiro = documento.newStream(lida->conteudo);
  ficheiro.getDict().replaceKey("/Length1",
                                inteiro(static_cast<long long>(lida->conteudo->getSize())));
  descritor->replaceKey("/FontFile2", ficheiro);
  auto novo = adicionar_objeto(documento, *descritor);

  fonte_pdf = documento.getObjectByObjGen(candidato.objeto);
  if (!fonte_pdf.isDictionary()) return false;
  fonte_pdf.replaceKey("/FontDescriptor", novo);
  estado.bytes_restantes -= tamanho;
  return true;
}

Resultado<PdfaConvertido> embutir_e_finalizar(QPDF& documento, std::size_t bytes_ficheiro,
                                              std::size_t limite_fontes) {
  PdfaConvertido convertido;
  // qpdf reads objects lazily: a damaged object table can fail only now, and the conversion's
  // boundary reports it as a file that does not open.
  if (documento.getTrailer().hasKey("/Encrypt")) return falha(kErroEncriptado);
  // So does a file without a catalog, here rather than inside the finishing step, whose
  // failures pass on unprefixed.
  documento.getRoot();
  if (documento_assinado(documento)) return falha(kErroAssinado);
  // After the walk above, which reads every object: qpdf repairs a damaged file as it reads,
  // and the pages are judged as they will be written.
  if (auto paginas = exigir_paginas_inteiras(documento, bytes_ficheiro); !paginas) {
    return paginas.erro_como_valor();
  }
  const std::vector<CandidatoFonte> candidatos = fontes_nao_incorporadas(documento);
  EstadoIncorporacao estado;
  estado.bytes_restantes = limite_fontes;
  estado.mostrados = codigos_mostrados(documento);
  for (const auto& candidato : candidatos) {
    bool incorporada = false;
    try {
      incorporada = incorporar_fonte(documento, candidato, estado);
    } catch (const std::exception&) {
      // A font that cannot be embedded stays as it is and is named in a warning.
      incorporada = false;
    }
    if (!incorporada) convertido.avisos.push_back(aviso_fonte(candidato.nome_base));
  }
  if (auto r = aplicar_pdfa(documento, METADADOS_CONVERSAO); !r) return r.erro_como_valor();
  auto pdf = gravar_pdf_em_bytes(documento, VERSAO_PDF_PDFA);
  if (!pdf) return falha("Não foi possível serializar o PDF/A: " + pdf.erro());
  convertido.pdf = std::move(pdf).valor();
  return convertido;
}

}  // namespace

const Metadados METADADOS_CONVERSAO{"Documento convertido", "", "", {}, "pt-PT", "zavel"};

nlohmann::ordered_json para_json(const ResultadoConversaoPdfa& r) {
  nlohmann::ordered_json j;
  j["base64"] = r.base64;
  j["conformidade"] = r.conformidade;
  j["avisos"] = nlohmann::ordered_json::array();
  for (const auto& aviso : r.avisos) j["avisos"].push_back(aviso);
  return j;
}

std::vector<CandidatoFonte> fontes_nao_incorporadas(QPDF& documento) {
  std::vector<CandidatoFonte> candidatos;
  // getAllObjects walks qpdf's object table, which is ordered by (number, generation).
  for (auto& objeto : documento.getAllObjects()) {
    if (!objeto.isDictionary()) continue;  // a stream is not a dictionary here
    auto subtipo = objeto.getKey("/Subtype");
    if (!subtipo.isName()) continue;
    std::string texto_subtipo = texto_do_nome(subtipo);
    if (!subtipo_candidato(texto_subtipo)) continue;
    auto nome_base = objeto.getKey("/BaseFont");
    if (!nome_base.isName()) continue;
    if (tem_ficheiro_de_fonte(objeto.getKey("/FontDescriptor"))) continue;
    candidatos.push_back({std::move(texto_subtipo), objeto.getObjGen(), texto_do_nome(nome_base)});
  }
  return candidatos;
}

bool incorporar_fonte(QPDF& documento, const CandidatoFonte& candidato) {
  EstadoIncorporacao estado;
  estado.mostrados = codigos_mostrados(documento);
  return incorporar_fonte(documento, candidato, estado);
}

Resultado<PdfaConvertido> converter_bytes_em_pdfa(std::string_view bytes) {
  return converter_bytes_em_pdfa(bytes, LIMITE_BYTES_FONTES_INCORPORADAS);
}

Resultado<PdfaConvertido> converter_bytes_em_pdfa(std::string_view dados,
                                                  std::size_t limite_fontes) {
  // The document reads the bytes lazily: it ends here, before the caller's bytes do.
  return na_fronteira("Não foi possível abrir o PDF: ", [&]() -> Resultado<PdfaConvertido> {
    auto documento = novo_qpdf();
    try {
      documento->processMemoryFile("conversao", dados.data(), dados.size());
    } catch (const QPDFExc& e) {
      // A file locked with a user password is encrypted, whether or not it can be opened.
      if (erro_de_senha(e)) return falha(kErroEncriptado);
      throw;
    }
    return embutir_e_finalizar(*documento, dados.size(), limite_fontes);
  });
}

Resultado<ResultadoConversaoPdfa> converter_pdf_recebido_em_pdfa(ConteudoRecebido pdf) {
  auto bytes = bytes_do_pdf_recebido(pdf);
  if (!bytes) return bytes.erro_como_valor();
  auto convertido = converter_bytes_em_pdfa(*bytes);
  if (!convertido) return convertido.erro_como_valor();
  ResultadoConversaoPdfa r;
  r.base64 = codificar_base64(convertido->pdf);
  r.avisos = std::move(convertido->avisos);
  return r;
}

Resultado<ResultadoConversaoPdfa> converter_pdf_em_pdfa(const std::string& base64) {
  return converter_pdf_recebido_em_pdfa(ConteudoRecebido::de_base64(base64));
}

}  // namespace zavel::pdf
