#include "pdf_export/carimbos.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "comum/numeros.hpp"
#include "comum/texto_unicode.hpp"
#include "pdf/base/descritor_fonte.hpp"
#include "pdf/base/ficheiro_fonte.hpp"
#include "pdf/base/leitura_objetos.hpp"
#include "pdf/base/nome_fonte.hpp"
#include "pdf/base/objetos_novos.hpp"
#include "pdf/base/subconjunto_fonte.hpp"
#include "pdf/resolver_fonte.hpp"
#include "pdf_export/caixa_visivel.hpp"
#include "pdf_export/caminhos_exportacao.hpp"
#include "pdf_export/colocacao_carimbo.hpp"
#include "pdf_export/conteudo_carimbado.hpp"
#include "pdf_export/texto_carimbo.hpp"
#include "platform/ficheiros.hpp"

namespace zavel::pdf_export {
namespace {

using Objeto = QPDFObjectHandle;

Objeto nome(const std::string& n) {
  return Objeto::newName(n);
}
Objeto inteiro(std::int64_t v) {
  return Objeto::newInteger(v);
}

// Thousandths of the em, rounded half away from zero.
std::int64_t milesimos(double unidades_fonte, double por_em) {
  return std::llround(unidades_fonte * 1000 / por_em);
}

std::int64_t largura_glifo_carimbo(std::uint8_t codigo, const pdf::FicheiroFonte& fonte) {
  const char32_t c =
      descodificar_windows_1252(codificar_windows_1252(descodificar_windows_1252(codigo)));
  const auto glifo = fonte.glifo(c);
  if (!glifo) return 0;
  return milesimos(fonte.avanco(*glifo), fonte.unidades_por_em());
}

using FontePartilhada = std::shared_ptr<const FonteCarimbo>;

// Every character the export's stamps show, as the simple font's codes stand for them.
std::u32string caracteres_dos_carimbos(const std::vector<Pagina>& paginas) {
  std::set<char32_t> caracteres;
  for (const auto& p : paginas) {
    const auto* externo = std::get_if<Pagina::Externo>(&p.conteudo);
    if (!externo || !externo->carimbo) continue;
    for (unsigned char codigo : texto_windows_1252(externo->carimbo->texto)) {
      caracteres.insert(descodificar_windows_1252(codigo));
    }
  }
  return std::u32string(caracteres.begin(), caracteres.end());
}

// One export reads, parses and compresses each font file once, and embeds it as one stream
// that every page's descriptor refers to. Loading it anew for every page, as many streams,
// gives the same file once identical streams are merged before the save, at a cost that
// grows with the font's size times the number of stamped pages.
struct FontesDaExportacao {
  ResolverFonte resolver;
  std::map<std::string, std::optional<std::filesystem::path>> caminhos_por_nome;
  std::map<std::filesystem::path, FontePartilhada> por_ficheiro;  // null: unreadable
  std::map<const FonteCarimbo*, Objeto> dicionarios;              // one object per font
  std::set<std::string> avisadas;
  std::u32string caracteres;  // of every stamp of the export
  // The streams that enclose a page's own drawing when the stamp cannot join the page's
  // stream: the same bytes on every such page, which the save would store once anyway.
  std::optional<Objeto> abrir;
  std::optional<Objeto> fechar;
  UsosConteudo usos;  // of the content streams, over all the export's pages

  FontePartilhada carregar(const std::filesystem::path& caminho) {
    auto [it, novo] = por_ficheiro.try_emplace(caminho);
    if (novo) {
      if (auto bytes = platform::ler_ficheiro_inteiro(caminho)) {
        if (auto fonte = carregar_fonte_carimbo(std::move(bytes).valor())) {
          it->second = std::make_shared<const FonteCarimbo>(std::move(fonte).valor());
        }
      }
    }
    return it->second;
  }

  const std::optional<std::filesystem::path>& procurar(const std::string& nome) {
    auto [it, novo] = caminhos_por_nome.try_emplace(nome);
    // A name holding a NUL is no font's name; the lookup would see only its first part.
    if (novo && !caminho_com_nul(nome)) {
      it->second = resolver ? resolver(nome) : pdf::resolver_ficheiro_fonte(nome);
    }
    return it->second;
  }

  // The stamp's own font file, else the one found for the family name, else Helvetica
  // with one warning per name (ignoring case) in this call.
  FontePartilhada escolher(const Carimbo& c, std::vector<std::string>& avisos) {
    if (!c.ficheiroFonte.empty() && !caminho_com_nul(c.ficheiroFonte)) {
      if (auto f = carregar(c.ficheiroFonte)) return f;
    }
    if (const auto& caminho = procurar(c.fonte)) {
      if (auto f = carregar(*caminho)) return f;
    }
    if (avisadas.insert(minusculas_unicode(c.fonte)).second) {
      avisos.push_back(
          "A fonte '" + c.fonte +
          "' do carimbo não foi encontrada; foi usada Helvetica Type 1 sem incorporação.");
    }
    static const FontePartilhada helvetica =
        std::make_shared<const FonteCarimbo>(FONTE_CARIMBO_HELVETICA);
    return helvetica;
  }

  // One embedded font per font file and export: the program is a subset of the glyphs of
  // all its stamps, so every stamped page shares one stream (a font HarfBuzz cannot subset
  // goes in whole, under its own name), with one descriptor and one font dictionary.
  Resultado<Objeto> incorporada(QPDF& documento, const FonteCarimbo& f) {
    auto subconjunto = pdf::subconjunto_por_caracteres(*f.bytes, caracteres);
    const std::string& programa = subconjunto ? *subconjunto : *f.bytes;
    const std::string nome_fonte = subconjunto ? pdf::nome_subconjunto(programa, f.nome) : f.nome;
    auto dict = Objeto::newDictionary();
    dict.replaceKey("/Length1", inteiro(static_cast<std::int64_t>(programa.size())));
    auto ficheiro = pdf::adicionar_stream(documento, dict, programa);
    if (!ficheiro) return ficheiro.erro_como_valor();

    // The descriptor reads the whole font's tables; a stamp font keeps only its bytes.
    auto original = pdf::FicheiroFonte::de_bytes(*f.bytes);
    if (!original) return original.erro_como_valor();
    auto descritor = pdf::descritor_fonte(*original, "/" + nome_fonte, pdf::CodigosFonte::latinos);
    descritor.replaceKey("/FontFile2", *ficheiro);
    descritor = pdf::adicionar_objeto(documento, descritor);

    auto larguras = Objeto::newArray();
    for (auto w : f.larguras) larguras.appendItem(inteiro(w));
    auto fonte = Objeto::newDictionary();
    fonte.replaceKey("/Type", nome("/Font"));
    fonte.replaceKey("/Subtype", nome("/TrueType"));
    fonte.replaceKey("/BaseFont", nome("/" + nome_fonte));
    fonte.replaceKey("/Encoding", nome("/WinAnsiEncoding"));
    fonte.replaceKey("/FirstChar", inteiro(32));
    fonte.replaceKey("/LastChar", inteiro(255));
    fonte.replaceKey("/Widths", larguras);
    fonte.replaceKey("/FontDescriptor", descritor);
    return fonte;
  }
};

Objeto dicionario_helvetica() {
  auto fonte = Objeto::newDictionary();
  fonte.replaceKey("/Type", nome("/Font"));
  fonte.replaceKey("/Subtype", nome("/Type1"));
  fonte.replaceKey("/BaseFont", nome("/Helvetica"));
  fonte.replaceKey("/Encoding", nome("/WinAnsiEncoding"));
  return fonte;
}

// The font dictionary is one object that every page stamped in that font names: written
// into each page's resources, its 224 widths came back in every stamped page's dictionary.
Resultado<Objeto> dicionario_fonte(QPDF& documento, const FonteCarimbo& f,
                                   FontesDaExportacao& fontes) {
  if (auto it = fontes.dicionarios.find(&f); it != fontes.dicionarios.end()) return it->second;
  auto fonte = f.bytes ? fontes.incorporada(documento, f) : dicionario_helvetica();
  if (!fonte) return fonte;
  auto objeto = pdf::adicionar_objeto(documento, *fonte);
  fontes.dicionarios.emplace(&f, objeto);
  return objeto;
}

// Resources (or its Font) copied when present, so a dictionary shared with other pages is
// never changed; a new one otherwise.
Resultado<Objeto> copia_ou_novo(QPDF& documento, Objeto dono, const char* chave) {
  if (!dono.hasKey(chave)) return Objeto::newDictionary();
  return resolver_dicionario(documento, dono.getKey(chave));
}

Resultado<void> desenhar_carimbo(QPDF& documento, QPDFObjGen id, const CaixaVisivel& caixa,
                                 const ColocacaoCarimbo& colocacao, const Carimbo& pedido,
                                 const FonteCarimbo& fonte, FontesDaExportacao& cache) {
  auto pagina = documento.getObjectByObjGen(id);
  if (!pagina.isDictionary()) return falha(pdf::erro_tipo("dictionary", pagina));
  auto recursos = copia_ou_novo(documento, pagina, "/Resources");
  if (!recursos) return recursos.erro_como_valor();
  auto fontes = copia_ou_novo(documento, *recursos, "/Font");
  if (!fontes) return fontes.erro_como_valor();
  auto dict_fonte = dicionario_fonte(documento, fonte, cache);
  if (!dict_fonte) return dict_fonte.erro_como_valor();
  const char* recurso =
      fontes->hasKey(RECURSO_FONTE_CARIMBO) ? RECURSO_FONTE_CARIMBO_LONGO : RECURSO_FONTE_CARIMBO;
  fontes->replaceKey(recurso, *dict_fonte);
  const auto conteudo = conteudo_carimbo(caixa, colocacao, pedido, recurso);
  recursos->replaceKey("/Font", *fontes);
  pagina.replaceKey("/Resources", *recursos);

  std::vector<Objeto> conteudos;
  auto atual = pagina.getKey("/Contents");
  if (atual.isIndirect() && !atual.isArray()) {
    conteudos.push_back(atual);
  } else if (atual.isArray()) {
    // Also an array held by reference: its streams go into the new array, since an array
    // inside Contents would leave the page's drawing unreadable.
    conteudos = atual.getArrayAsVector();
  } else if (!atual.isNull()) {
    return falha("A página tem um objeto Contents inválido");
  }
  if (juntar_carimbo_ao_conteudo(documento, pagina, conteudos, conteudo, cache.usos)) return {};

  // Streams shared with other pages, or that cannot be decoded, stay as they are: the
  // page's own drawing is enclosed in a saved graphics state; the stamp comes after it.
  auto carimbo = pdf::adicionar_stream(documento, Objeto::newDictionary(), conteudo);
  if (!carimbo) return carimbo.erro_como_valor();
  if (!cache.abrir) {
    cache.abrir = documento.newStream("q\n");
    cache.fechar = documento.newStream("Q\n");
  }
  conteudos.insert(conteudos.begin(), *cache.abrir);
  conteudos.push_back(*cache.fechar);
  conteudos.push_back(*carimbo);
  pagina.replaceKey("/Contents", Objeto::newArray(conteudos));
  return {};
}

void escrever_rasto(std::uint32_t n, const std::string& texto, Ponto posicao) {
  // One write per line, so lines of jobs running side by side never interleave.
  const std::string linha = "Aplicando carimbo p. " + std::to_string(n) + " texto '" + texto +
                            "' pos (" + formatar_decimal(posicao.x) + ", " +
                            formatar_decimal(posicao.y) + ")\n";
  std::fwrite(linha.data(), 1, linha.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

Resultado<FonteCarimbo> carregar_fonte_carimbo(std::string bytes) {
  auto ficheiro = pdf::FicheiroFonte::de_bytes(std::move(bytes));
  if (!ficheiro) return ficheiro.erro_como_valor();
  const auto& f = *ficheiro;
  const double por_em = f.unidades_por_em();
  FonteCarimbo fonte;
  for (int codigo = 32; codigo <= 255; ++codigo) {
    fonte.larguras.push_back(largura_glifo_carimbo(static_cast<std::uint8_t>(codigo), f));
  }
  fonte.nome = pdf::nome_base_seguro(f.nome(6).value_or(""));
  fonte.ascent = f.ascendente() * 1000.0 / por_em;
  fonte.descent = f.descendente() * 1000.0 / por_em;
  fonte.unidades = 1000;
  fonte.bytes = f.bytes();
  return fonte;
}

Resultado<std::vector<std::string>> aplicar_carimbos(QPDF& documento,
                                                     const std::vector<Pagina>& paginas,
                                                     const PaginasSaida& saida,
                                                     const std::atomic<bool>& cancelado,
                                                     const ResolverFonte& resolver) {
  const auto tem_carimbo = [](const Pagina& p) {
    const auto* externo = std::get_if<Pagina::Externo>(&p.conteudo);
    return externo && externo->carimbo;
  };
  std::vector<std::string> avisos;
  if (std::none_of(paginas.begin(), paginas.end(), tem_carimbo)) return avisos;
  FontesDaExportacao fontes{resolver, {}, {}, {}, {}, caracteres_dos_carimbos(paginas), {}, {}, {}};
  fontes.usos = contar_usos_conteudo(documento, saida);
  for (std::size_t i = 0; i < paginas.size(); ++i) {
    if (cancelado.load()) return falha("Exportação cancelada");
    if (!tem_carimbo(paginas[i])) continue;
    const auto& externo = std::get<Pagina::Externo>(paginas[i].conteudo);
    const Carimbo& c = *externo.carimbo;
    const QPDFObjGen id = saida[i];
    auto caixa = caixa_visivel_pagina(documento, id);
    if (!caixa) return caixa.erro_como_valor();
    const auto fonte = fontes.escolher(c, avisos);
    auto colocacao = colocar_carimbo(*caixa, c, *fonte);
    if (!colocacao) {
      return falha("Carimbo da página " + std::to_string(externo.n) + ": " + colocacao.erro());
    }
    escrever_rasto(externo.n, c.texto, mapear_ponto_exibido(*caixa, colocacao->px, colocacao->py));
    auto r = desenhar_carimbo(documento, id, *caixa, *colocacao, c, *fonte, fontes);
    if (!r) return r.erro_como_valor();
  }
  return avisos;
}

}  // namespace zavel::pdf_export
