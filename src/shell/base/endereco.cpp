/*
 * Parses an absolute address into the normalised text, scheme, host and credential flags. The
 * input is first stripped of edge controls and inner tabs and line breaks. The scheme is taken
 * with GLib, special schemes get slash handling, and the authority is split by hand into
 * credentials, host and port. Hosts of special schemes other than file are percent-decoded,
 * converted from IDN, lower-cased and put in canonical IPv4 or IPv6 form. The rebuilt string is
 * parsed once by GUri, and the final text is assembled from its parts.
 */
#include "shell/base/endereco.hpp"

#include <gio/gio.h>
#include <glib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "comum/hex.hpp"

namespace zavel::shell {
namespace {

// Returned by validar_url_destino as it stands, without the "URL inválido: " prefix.
constexpr std::string_view TEXTO_HTTP_SEM_CREDENCIAIS =
    "O URL tem de usar HTTP ou HTTPS e não pode conter credenciais";

struct LibertarUri {
  void operator()(GUri* u) const { g_uri_unref(u); }
};
using Uri = std::unique_ptr<GUri, LibertarUri>;

Erro invalido(std::string_view motivo) {
  return falha("URL inválido: " + std::string(motivo));
}

bool especial(std::string_view esquema) {
  return esquema == "http" || esquema == "https" || esquema == "ws" || esquema == "wss" ||
         esquema == "ftp" || esquema == "file";
}

// -1 marks schemes with no default, such as file, so any port GLib reports for them is written
// out.
int porta_predefinida(std::string_view esquema) {
  if (esquema == "http" || esquema == "ws") return 80;
  if (esquema == "https" || esquema == "wss") return 443;
  if (esquema == "ftp") return 21;
  return -1;
}

// WHATWG's first steps: leading and trailing C0 controls and spaces go, tabs and line breaks
// anywhere go.
std::string limpar(std::string_view texto) {
  std::size_t inicio = 0;
  std::size_t fim = texto.size();
  while (inicio < fim && static_cast<unsigned char>(texto[inicio]) <= 0x20) ++inicio;
  while (fim > inicio && static_cast<unsigned char>(texto[fim - 1]) <= 0x20) --fim;
  std::string limpo;
  for (char c : texto.substr(inicio, fim - inicio)) {
    if (c != '\t' && c != '\n' && c != '\r') limpo += c;
  }
  return limpo;
}

// Characters WHATWG percent-encodes in a path, query or fragment: controls, space, quote,
// angle brackets, backtick and every non-ASCII byte. An existing "%xx" stays.
std::string codificar_resto(std::string_view resto) {
  std::string saida;
  for (char c : resto) {
    // Works byte by byte, so a two-byte UTF-8 letter becomes two escapes. "?", "#", "/" and "%"
    // pass unchanged, which keeps the query, the fragment and existing escapes in place.
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7f || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' ||
        c == '}') {
      saida += '%' + codificar_hex(std::string_view(&c, 1), true);
    } else {
      saida += c;
    }
  }
  return saida;
}

// One number of an IPv4 address as WHATWG reads it: decimal, 0x hexadecimal or 0 octal.
std::optional<std::uint64_t> numero_ipv4(std::string_view parte) {
  if (parte.empty()) return std::nullopt;
  // Traces: "0x7f" gives 127, "010" is octal 8, and a lone "0" stays decimal 0; "08" fails because
  // 8 is not an octal digit.
  int base = 10;
  if (parte.size() >= 2 && parte[0] == '0' && (parte[1] == 'x' || parte[1] == 'X')) {
    base = 16;
    parte.remove_prefix(2);
  } else if (parte.size() >= 2 && parte[0] == '0') {
    base = 8;
    parte.remove_prefix(1);
  }
  std::uint64_t valor = 0;
  for (char c : parte) {
    int d = g_ascii_xdigit_value(c);
    if (d < 0 || d >= base) return std::nullopt;
    valor = valor * base + d;
    // Saturates at 2^32 instead of wrapping. That value is above every limit como_ipv4 allows, so
    // a long run of digits is rejected rather than read modulo 2^64.
    if (valor > 0xFFFFFFFFull) return std::uint64_t{0x100000000ull};
  }
  return valor;
}

// A host whose last label is a number is an IPv4 address (or invalid).
std::optional<Resultado<std::string>> como_ipv4(const std::string& host) {
  std::vector<std::string_view> partes;
  std::string_view resto = host;
  while (true) {
    auto ponto = resto.find('.');
    partes.push_back(resto.substr(0, ponto));
    if (ponto == std::string_view::npos) break;
    resto.remove_prefix(ponto + 1);
  }
  if (partes.size() > 1 && partes.back().empty()) partes.pop_back();
  // nullopt means a domain name. An error result means the host has the IPv4 form but is not a
  // valid address.
  if (!numero_ipv4(partes.back())) {
    // Not numeric in every way: "1.2.3.x" is a name. Only digits-only or 0x forms count.
    return std::nullopt;
  }
  if (partes.size() > 4)
    return Resultado<std::string>(invalido("IPv4 address with too many parts"));
  std::vector<std::uint64_t> numeros;
  for (auto p : partes) {
    auto n = numero_ipv4(p);
    if (!n) return Resultado<std::string>(invalido("invalid IPv4 address"));
    numeros.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numeros.size(); ++i) {
    if (numeros[i] > 255) return Resultado<std::string>(invalido("invalid IPv4 address"));
  }
  // Fewer parts give the last one more bytes: with four parts it must be below 256, with one part
  // below 2^32.
  const std::uint64_t ultimo_maximo = 1ull << (8 * (5 - numeros.size()));
  if (numeros.back() >= ultimo_maximo) {
    return Resultado<std::string>(invalido("invalid IPv4 address"));
  }
  std::uint64_t endereco = numeros.back();
  for (std::size_t i = 0; i + 1 < numeros.size(); ++i) endereco += numeros[i] << (8 * (3 - i));
  return Resultado<std::string>(
      std::to_string(endereco >> 24) + "." + std::to_string((endereco >> 16) & 255) + "." +
      std::to_string((endereco >> 8) & 255) + "." + std::to_string(endereco & 255));
}

// The host of a special address: percent-decoded, IDN to ASCII, lower case; forbidden code
// points, an empty host and bad IP forms are parse errors.
Resultado<std::string> normalizar_host(std::string_view bruto) {
  if (bruto.empty()) return invalido("empty host");
  // Bracketed hosts must parse as IPv6 and are rewritten in GLib's textual form, so an IPv4
  // address inside brackets is refused.
  if (bruto.front() == '[') {
    if (bruto.back() != ']') return invalido("invalid IPv6 address");
    std::string dentro(bruto.substr(1, bruto.size() - 2));
    GInetAddress* ip = g_inet_address_new_from_string(dentro.c_str());
    if (ip == nullptr || g_inet_address_get_family(ip) != G_SOCKET_FAMILY_IPV6) {
      if (ip != nullptr) g_object_unref(ip);
      return invalido("invalid IPv6 address");
    }
    char* texto = g_inet_address_to_string(ip);
    std::string host = "[" + std::string(texto) + "]";
    g_free(texto);
    g_object_unref(ip);
    return host;
  }
  char* decodificado = g_uri_unescape_string(std::string(bruto).c_str(), nullptr);
  if (decodificado == nullptr) return invalido("invalid percent-encoding in host");
  std::string host = decodificado;
  g_free(decodificado);
  // Checked after decoding, so "%2F" in a host is refused like a literal slash.
  for (char c : host) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7f ||
        std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos) {
      return invalido("invalid domain character");
    }
  }
  // International names become their ASCII form before lower-casing; the empty check is repeated
  // on the converted text.
  char* ascii = g_hostname_to_ascii(host.c_str());
  if (ascii == nullptr) return invalido("invalid international domain name");
  host = ascii;
  g_free(ascii);
  for (auto& c : host) c = g_ascii_tolower(c);
  if (host.empty()) return invalido("empty host");
  // A converted name can still have the IPv4 form, in which case it becomes the dotted address or
  // an error.
  if (auto ipv4 = como_ipv4(host)) return std::move(*ipv4);
  return host;
}

}  // namespace

Resultado<Endereco> analisar_endereco(std::string_view entrada) {
  std::string texto = limpar(entrada);
  GError* erro = nullptr;
  char* esquema_c = g_uri_parse_scheme(texto.c_str());
  // g_uri_parse_scheme finds no scheme in a relative address.
  if (esquema_c == nullptr) return invalido("relative URL without a base");
  std::string esquema = esquema_c;
  g_free(esquema_c);
  for (auto& c : esquema) c = g_ascii_tolower(c);
  // Lower-casing keeps the scheme's length, so this skips exactly the scheme and its colon.
  std::string resto = texto.substr(esquema.size() + 1);
  if (especial(esquema)) {
    // Special addresses: backslashes are slashes, and any run of slashes starts the host.
    for (auto& c : resto) {
      if (c == '\\') c = '/';
    }
    std::size_t barras = 0;
    while (barras < resto.size() && resto[barras] == '/') ++barras;
    // Traces: "https:\\a.pt\x" becomes "//a.pt/x", and "http:a.pt" becomes "//a.pt".
    resto = "//" + resto.substr(barras);
  }
  // Split off the authority ourselves: GUri is stricter and looser than WHATWG in places.
  std::string autoridade;
  std::string caminho;
  // The authority runs from after "//" to the first "/", "?" or "#". Without "//" the whole rest
  // is path and the host stays empty.
  if (resto.rfind("//", 0) == 0) {
    const std::size_t fim = resto.find_first_of("/?#", 2);
    autoridade = resto.substr(2, fim == std::string::npos ? std::string::npos : fim - 2);
    caminho = fim == std::string::npos ? "" : resto.substr(fim);
  } else {
    caminho = resto;
  }
  std::string credenciais;
  std::string anfitriao = autoridade;
  if (auto arroba = autoridade.rfind('@'); arroba != std::string::npos) {
    credenciais = autoridade.substr(0, arroba);
    anfitriao = autoridade.substr(arroba + 1);
  }
  std::string porta;
  // The port follows the last colon that has no closing bracket after it: "[::1]" keeps its
  // colons, and "[::1]:8080" yields port 8080.
  if (auto dois_pontos = anfitriao.rfind(':');
      dois_pontos != std::string::npos && anfitriao.find(']', dois_pontos) == std::string::npos) {
    porta = anfitriao.substr(dois_pontos + 1);
    anfitriao = anfitriao.substr(0, dois_pontos);
  }
  Endereco endereco;
  endereco.esquema = esquema;
  if (especial(esquema) && esquema != "file") {
    auto host = normalizar_host(anfitriao);
    if (!host) return host.erro_como_valor();
    endereco.host = *host;
  } else {
    // The file scheme and non-special schemes keep the host as written.
    endereco.host = anfitriao;
  }
  // The normalised host is placed unescaped, while the credentials and the path are escaped; the
  // whole string then goes to GUri.
  const std::string reconstruido = esquema + ":" + (resto.rfind("//", 0) == 0 ? "//" : "") +
                                   codificar_resto(credenciais) + (credenciais.empty() ? "" : "@") +
                                   endereco.host + (porta.empty() ? "" : ":" + porta) +
                                   codificar_resto(caminho);
  // The one parse of every address. Escapes stay as written (a "%" that starts none stays
  // too, as in WHATWG); the scheme's default port and empty path are normalised away.
  Uri uri(
      g_uri_parse(reconstruido.c_str(),
                  static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED |
                                         G_URI_FLAGS_SCHEME_NORMALIZE | G_URI_FLAGS_PARSE_RELAXED),
                  &erro));
  if (!uri) {
    std::string motivo = erro != nullptr ? erro->message : "invalid URL";
    g_clear_error(&erro);
    return invalido(motivo);
  }
  const char* utilizador = g_uri_get_user(uri.get());
  const char* senha = g_uri_get_password(uri.get());
  const char* caminho_uri = g_uri_get_path(uri.get());
  const char* consulta = g_uri_get_query(uri.get());
  const char* fragmento = g_uri_get_fragment(uri.get());
  const int porta_uri = g_uri_get_port(uri.get());

  std::string t = esquema + ":";
  // An authority is written only when GUri reports a host.
  if (g_uri_get_host(uri.get()) != nullptr) {
    t += "//";
    const bool com_utilizador = utilizador != nullptr && *utilizador != '\0';
    const bool com_senha = senha != nullptr && *senha != '\0';
    if (com_utilizador || com_senha) {
      // A password with an empty user is written as ":senha@".
      t += utilizador != nullptr ? utilizador : "";
      if (com_senha) t += std::string(":") + senha;
      t += "@";
    }
    t += endereco.host;
    // GLib fills in the scheme's default port; WHATWG leaves it out.
    if (porta_uri != -1 && porta_uri != porta_predefinida(esquema)) {
      t += ":" + std::to_string(porta_uri);
    }
  }
  std::string p = caminho_uri != nullptr ? caminho_uri : "";
  if (especial(esquema) && p.empty()) p = "/";
  t += p;
  // Only a null query or fragment is left out, so an empty one still writes its "?" or "#".
  if (consulta != nullptr) t += std::string("?") + consulta;
  if (fragmento != nullptr) t += std::string("#") + fragmento;
  endereco.texto = t;
  endereco.tem_utilizador = utilizador != nullptr && *utilizador != '\0';
  endereco.tem_senha = senha != nullptr && *senha != '\0';
  return endereco;
}

Resultado<Endereco> validar_url_destino(std::string_view texto) {
  auto endereco = analisar_endereco(texto);
  if (!endereco) return endereco;
  const bool web = endereco->esquema == "http" || endereco->esquema == "https";
  if (!web || endereco->host.empty() || endereco->tem_credenciais()) {
    return falha(std::string(TEXTO_HTTP_SEM_CREDENCIAIS));
  }
  return endereco;
}

}  // namespace zavel::shell
