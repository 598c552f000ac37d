/*
 * Finds a TrueType file for a font name taken from a PDF. PASTAS_FONTES builds the search folders
 * anew on each call: the source folder's resources/fonts, then the current and executable folders
 * with their ancestors, then the system font folders. resolver_ficheiro_fonte first tries the
 * table's file names for the name, and then the name itself, in those folders. It then asks
 * fontconfig, and last tries a reserve list chosen by whether the name looks serif, monospaced or
 * sans; resolver_ficheiro_fonte_em skips fontconfig. In each folder an exact file name is tried
 * before a listing match on normalised stems.
 */
#include "pdf/resolver_fonte.hpp"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include "comum/utf8_substituir.hpp"
#include "pdf/nome_postscript.hpp"
#include "platform/caminhos.hpp"
#include "platform/fontconfig.hpp"
#include "platform/pastas_sistema.hpp"

#ifndef ZAVEL_PASTA_CODIGO
#error "ZAVEL_PASTA_CODIGO must name the source folder the program was built from"
#endif

namespace zavel::pdf {
namespace {

namespace fs = std::filesystem;

bool letra_ou_digito_ascii(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char minuscula_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string minusculas_ascii(std::string_view texto) {
  std::string saida(texto);
  std::transform(saida.begin(), saida.end(), saida.begin(), minuscula_ascii);
  return saida;
}

// Unlike the termina_em beside familia_e_estilo, an equal length matches here, so ".ttf" itself
// ends in ".ttf".
bool termina_em(std::string_view texto, std::string_view sufixo) {
  return texto.size() >= sufixo.size() && texto.substr(texto.size() - sufixo.size()) == sufixo;
}

// A substring test: "dejavusansmono" contains "mono".
bool contem_algum(std::string_view texto, std::initializer_list<std::string_view> palavras) {
  return std::any_of(palavras.begin(), palavras.end(),
                     [&](std::string_view p) { return texto.find(p) != std::string_view::npos; });
}

// The folder and each of its ancestors up to the root, each giving <x>/resources/fonts and
// <x>/<source folder name>/resources/fonts.
void juntar_antepassados(std::vector<Caminho>& pastas, const Caminho& inicio,
                         const Caminho& nome_codigo) {
  // For inicio /a/b and nome_codigo src this gives /a/b/resources/fonts, /a/b/src/resources/fonts,
  // /a/resources/fonts, /a/src/resources/fonts, /resources/fonts and /src/resources/fonts. The
  // loop ends when the parent is empty (the top of a relative path) or equals the folder itself
  // (the root).
  Caminho atual = inicio;
  while (true) {
    pastas.push_back(atual / "resources/fonts");
    pastas.push_back(atual / nome_codigo / "resources/fonts");
    Caminho pai = atual.parent_path();
    if (pai.empty() || pai == atual) break;
    atual = std::move(pai);
  }
}

// Entry of a listing that stands for the key: a .ttf extension of exactly three letters in
// any case after a dot that does not start the name, and a stem (valid UTF-8) whose
// normalised form is the key.
bool entrada_corresponde(const std::string& nome_entrada, std::string_view chave) {
  if (!platform::tem_extensao(nome_entrada, "ttf")) return false;
  const std::string_view radical = platform::separar_extensao(nome_entrada).radical;
  return utf8_valido(radical) && normalizar_nome_fonte(radical) == chave;
}

// Returns the first match in the order the directory yields its entries. A folder that is missing,
// or that fails while being listed, yields nothing even if a later entry would match.
std::optional<Caminho> procurar_na_listagem(const Caminho& pasta, std::string_view chave) {
  std::error_code erro;
  fs::directory_iterator it(pasta, erro);
  if (erro) return std::nullopt;
  for (; it != fs::directory_iterator(); it.increment(erro)) {
    if (erro) return std::nullopt;
    if (entrada_corresponde(it->path().filename().string(), chave)) return it->path();
  }
  return std::nullopt;
}

// Only a plain file name is joined to a folder: a separator would let a name taken from a
// document walk out of the search folders, and a NUL byte would cut the path short.
bool nome_simples(std::string_view nome_ficheiro) {
  return nome_ficheiro.find('/') == std::string_view::npos &&
         nome_ficheiro.find('\0') == std::string_view::npos;
}

// Returned by reference when a name has no table entry, so it must outlive every caller.
const std::vector<std::string> kNenhum;

// Holds up to two normalised names for one entry (an unused one is empty) and the file names
// tried, in order.
struct EntradaTabela {
  std::array<std::string_view, 2> nomes;
  std::vector<std::string> ficheiros;
};

// After the Windows file names, the metric-compatible Liberation file a Linux system has.
const std::vector<EntradaTabela>& tabela_nomes() {
  static const std::vector<EntradaTabela> tabela{
      {{"arial", ""}, {"arial.ttf", "LiberationSans-Regular.ttf"}},
      {{"times", "timesnewroman"},
       {"times.ttf", "times new roman.ttf", "LiberationSerif-Regular.ttf"}},
      {{"segoeui", ""}, {"segoeui.ttf"}},
      {{"calibri", ""}, {"calibri.ttf"}},
      {{"georgia", ""}, {"georgia.ttf"}},
      {{"courier", "couriernew"}, {"cour.ttf", "LiberationMono-Regular.ttf"}},
      {{"consolas", ""}, {"consola.ttf"}},
      {{"opensans", ""}, {"OpenSans-Regular.ttf", "OpenSans.ttf", "opensans.ttf"}},
  };
  return tabela;
}

}  // namespace

// Each list ends with the DejaVu and Liberation files of its kind.
const FontesReserva FONTES_RESERVA{
    {"georgia.ttf", "times.ttf", "DejaVuSerif.ttf", "LiberationSerif-Regular.ttf"},
    {"consola.ttf", "cour.ttf", "DejaVuSansMono.ttf", "LiberationMono-Regular.ttf"},
    {"segoeui.ttf", "calibri.ttf", "arial.ttf", "DejaVuSans.ttf", "LiberationSans-Regular.ttf"},
};

// Keeps ASCII letters and digits, lowercased, and drops everything else: "Times New Roman" gives
// "timesnewroman" and "TimesNewRoman-Bold" gives "timesnewromanbold".
std::string normalizar_nome_fonte(std::string_view texto) {
  std::string saida;
  for (char c : texto) {
    if (letra_ou_digito_ascii(c)) saida += minuscula_ascii(c);
  }
  return saida;
}

// Duplicates are not removed, so a folder reached by two routes is searched twice. A failing
// current_path or an unknown executable path only drops its own part of the list.
std::vector<Caminho> PASTAS_FONTES() {
  const Caminho codigo(ZAVEL_PASTA_CODIGO);
  const Caminho nome_codigo = codigo.filename();
  std::vector<Caminho> pastas;
  pastas.push_back(codigo / "resources" / "fonts");
  pastas.push_back(codigo / "../resources/fonts");
  std::error_code erro;
  const Caminho atual = fs::current_path(erro);
  if (!erro && !atual.empty()) juntar_antepassados(pastas, atual, nome_codigo);
  if (auto executavel = platform::caminho_executavel()) {
    const Caminho pasta = executavel->parent_path();
    if (!pasta.empty()) juntar_antepassados(pastas, pasta, nome_codigo);
  }
  for (auto& pasta : platform::pastas_fontes_sistema()) pastas.push_back(std::move(pasta));
  return pastas;
}

// Matches the normalised name exactly: "timesnewroman" and "times" share one entry, while
// "arialmt" finds none and gets the empty list.
const std::vector<std::string>& FICHEIROS_FONTE_POR_NOME(std::string_view nome_normalizado) {
  for (const auto& entrada : tabela_nomes()) {
    for (auto nome : entrada.nomes) {
      if (!nome.empty() && nome == nome_normalizado) return entrada.ficheiros;
    }
  }
  return kNenhum;
}

const std::vector<std::string>& lista_reserva_para(std::string_view n) {
  // Serif words are checked first, so "microsoftsansserif" gets the serif list; a name that
  // matches neither group gets the sans-serif list.
  if (contem_algum(n, {"lora", "garamond", "ptserif", "serif", "times"})) {
    return FONTES_RESERVA.serifa;
  }
  if (contem_algum(n, {"mono", "code", "consol", "courier"})) return FONTES_RESERVA.monoespacada;
  return FONTES_RESERVA.sem_serifa;
}

// For "times new roman" the file name becomes "times new roman.ttf" and the key "timesnewroman".
// Each folder is searched fully, exact name and then listing, before the next one, so an earlier
// folder wins.
std::optional<Caminho> procurar_ttf_em_pasta(const std::vector<Caminho>& pastas,
                                             std::string_view candidato) {
  std::string nome_ficheiro(candidato);
  if (!termina_em(minusculas_ascii(candidato), ".ttf")) nome_ficheiro += ".ttf";
  std::string_view sem_extensao = nome_ficheiro;
  while (termina_em(sem_extensao, ".ttf")) sem_extensao.remove_suffix(4);
  const std::string chave = normalizar_nome_fonte(sem_extensao);
  // A name that is not simple still gets the listing search, which only compares keys and joins
  // nothing to the folder.
  const bool exato_permitido = nome_simples(nome_ficheiro);

  for (const auto& pasta : pastas) {
    if (exato_permitido) {
      std::error_code erro;
      Caminho exato = pasta / nome_ficheiro;
      if (fs::is_regular_file(exato, erro)) return exato;
    }
    if (auto encontrado = procurar_na_listagem(pasta, chave)) return encontrado;
  }
  return std::nullopt;
}

namespace {

std::optional<Caminho> procurar_candidatos_em(const std::vector<Caminho>& pastas,
                                              std::string_view nome) {
  // The table's files come first and the name as given comes last: "Arial" tries arial.ttf, then
  // LiberationSans-Regular.ttf, then Arial.ttf.
  std::vector<std::string> candidatos = FICHEIROS_FONTE_POR_NOME(normalizar_nome_fonte(nome));
  candidatos.emplace_back(nome);
  for (const auto& candidato : candidatos) {
    if (auto caminho = procurar_ttf_em_pasta(pastas, candidato)) return caminho;
  }
  return std::nullopt;
}

std::optional<Caminho> procurar_reserva_em(const std::vector<Caminho>& pastas,
                                           std::string_view nome) {
  for (const auto& ficheiro : lista_reserva_para(normalizar_nome_fonte(nome))) {
    if (auto caminho = procurar_ttf_em_pasta(pastas, ficheiro)) return caminho;
  }
  return std::nullopt;
}

// The metric-compatible family installed in place of a common Windows or PostScript family.
std::string_view familia_compativel(std::string_view familia_normalizada) {
  // An exact lookup on the normalised family; an unknown family gives an empty view.
  static const std::array<std::pair<std::string_view, std::string_view>, 8> aliases{{
      {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"timesnewroman", "Liberation Serif"},
      {"times", "Liberation Serif"},
      {"couriernew", "Liberation Mono"},
      {"courier", "Liberation Mono"},
      {"calibri", "Carlito"},
      {"cambria", "Caladea"},
  }};
  for (const auto& [pedida, compativel] : aliases) {
    if (pedida == familia_normalizada) return compativel;
  }
  return {};
}

std::optional<Caminho> fonte_da_familia(const std::string& familia, const std::string& estilo,
                                        std::string_view aceite, std::string_view alias) {
  auto fonte = platform::fonte_fontconfig(familia, estilo);
  if (!fonte) return std::nullopt;
  for (const auto& nome : fonte->familias) {
    const std::string encontrada = normalizar_nome_fonte(nome);
    // The font is accepted only when one of the families it reports normalises to the requested
    // key or, when one is given, to the alias.
    if (encontrada == aceite || (!alias.empty() && encontrada == alias)) return fonte->caminho;
  }
  return std::nullopt;
}

}  // namespace

// Example: "ArialMT" gives family "Arial", key "arial" and alias "liberationsans". The first query
// accepts Arial or Liberation Sans; the second asks for "Liberation Sans" and accepts only that. A
// family with no ASCII letter or digit gives an empty key and no query.
std::optional<Caminho> procurar_fontconfig(std::string_view nome) {
  const FamiliaEstilo pedido = familia_e_estilo(nome);
  const std::string chave = normalizar_nome_fonte(pedido.familia);
  if (chave.empty()) return std::nullopt;
  const std::string_view compativel = familia_compativel(chave);
  const std::string alias = normalizar_nome_fonte(compativel);
  // fontconfig always answers with some font: only the family asked, or its
  // metric-compatible alias, stands in for it. Its own first choice may be another
  // substitute (an OpenType Helvetica clone that cannot be FontFile2), so the alias is
  // then asked for by name.
  if (auto caminho = fonte_da_familia(pedido.familia, pedido.estilo, chave, alias)) {
    return caminho;
  }
  if (compativel.empty()) return std::nullopt;
  return fonte_da_familia(std::string(compativel), pedido.estilo, alias, alias);
}

std::optional<Caminho> resolver_ficheiro_fonte_em(const std::vector<Caminho>& pastas,
                                                  std::string_view nome) {
  if (auto caminho = procurar_candidatos_em(pastas, nome)) return caminho;
  return procurar_reserva_em(pastas, nome);
}

std::optional<Caminho> resolver_ficheiro_fonte(std::string_view nome) {
  const auto pastas = PASTAS_FONTES();
  // The folders come first, so a file found there beats fontconfig; the reserve list is searched
  // only after fontconfig finds nothing acceptable.
  if (auto caminho = procurar_candidatos_em(pastas, nome)) return caminho;
  if (auto caminho = procurar_fontconfig(nome)) return caminho;
  return procurar_reserva_em(pastas, nome);
}

}  // namespace zavel::pdf
