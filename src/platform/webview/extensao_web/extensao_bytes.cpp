// The window framework's web-process extension. It gives the relay (isolated world, top frame)
// `__zavel_bytes` on its global object, and with it two things WebKit's messages do slowly:
// - a connection of the page's own to the program, asked for once its top frame is ready:
//   requests, their answers and events travel on it in order, two wake-ups a trip;
// - file contents in memory files handed over by their descriptors, never as script strings
//   (WebKit copies and converts those character by character, on both main threads).
//   pedir(texto)                  -> the request's number, 0 when the page has no connection;
//   criar(tamanho)                -> the number of a new block, 0 when none could be made;
//   escrever(numero, bytes, pos)  -> true when the Uint8Array was written at `pos`;
//   enviar(numero)                -> true when the block went to the program (size sealed);
//   tamanho(numero)               -> the size of a block the program sent, -1 before it came;
//   ler(numero, destino, pos)     -> true when the Uint8Array `destino` was filled from `pos`;
//   largar(numero)                :  a block made here that will not be sent;
//   libertar(numero)              :  a block the program sent that is read;
// and calls what the relay sets there:
//   aoChegar(numero)              :  a block the program sent came;
//   aoResponder(numero, valor, erro): the answer to request `numero` (as WebKit's reply would
//                                    give it: a text, [JSON], or [block, size]), or its refusal;
//   aoEvento(detalhe)             :  an event for the page.
// The page's own world and every iframe see none of it. The script engine keeps byte arrays in
// memory of its own, so blocks are copied a slice at a time through a small array, never mapped
// under a script's array nor copied whole.

#include <gio/gunixfdlist.h>
#include <gmodule.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/memoria_partilhada.hpp"
#include "platform/webview/forma_resposta.hpp"
#include "platform/webview/ligacao_direta.hpp"
#include "platform/webview/mensagens_bytes.hpp"
#include "platform/webview/scripts_pagina.hpp"

namespace {

using zavel::webview::LigacaoDireta;
using zavel::webview::TipoTrama;
using zavel::webview::Trama;

constexpr char kObjeto[] = "__zavel_bytes";

using zavel::platform::FicheiroAberto;

struct EstadoPagina {
  std::uint64_t proximo = 1;
  std::map<std::uint64_t, FicheiroAberto> feitos;
  // The program's blocks the relay has not taken yet: while full, the connection that brings
  // them is not read (the program then holds back in turn); none is ever dropped untaken.
  zavel::webview::BlocosPorTomar<FicheiroAberto> recebidos;
  // The page's connection: asked for once the page's top frame has its relay (the page is
  // committed then: WebKit drops a provisional page's messages); frames sent before it comes
  // wait in order. Without one (refused, or closed) requests go by WebKit's messages.
  enum class Ligacao { por_pedir, a_pedir, ligada, sem } estado = Ligacao::por_pedir;
  std::shared_ptr<LigacaoDireta> ligacao;
  std::vector<Trama> em_espera;
  std::uint64_t proximo_pedido = 1;
};

// By web page identifier; an entry goes with its page.
std::map<guint64, EstadoPagina>& paginas() {
  static auto* mapa = new std::map<guint64, EstadoPagina>();
  return *mapa;
}

WebKitWebExtension*& extensao_web() {
  static WebKitWebExtension* extensao = nullptr;
  return extensao;
}

WebKitScriptWorld* mundo_rele() {
  static WebKitScriptWorld* mundo = webkit_script_world_new_with_name(zavel::webview::MUNDO_RELE);
  return mundo;
}

// What each of the relay's functions knows: its page.
struct DadosFuncao {
  guint64 pagina;
};

EstadoPagina& blocos(gpointer dados) {
  return paginas()[static_cast<DadosFuncao*>(dados)->pagina];
}

// False when the page has no connection (the frame's descriptor is closed then).
bool enviar_trama(EstadoPagina& estado, Trama trama) {
  switch (estado.estado) {
    case EstadoPagina::Ligacao::ligada:
      return estado.ligacao->enviar(std::move(trama));
    case EstadoPagina::Ligacao::por_pedir:
    case EstadoPagina::Ligacao::a_pedir:
      estado.em_espera.push_back(std::move(trama));
      return true;
    case EstadoPagina::Ligacao::sem:
      break;
  }
  return false;
}

std::string texto_de(JSCValue* valor) {
  GBytes* bytes = jsc_value_to_string_as_bytes(valor);
  gsize tamanho = 0;
  const auto* dados = static_cast<const char*>(g_bytes_get_data(bytes, &tamanho));
  std::string texto(dados == nullptr ? "" : dados, tamanho);
  g_bytes_unref(bytes);
  return texto;
}

double pedir(JSCValue* texto, gpointer dados) {
  auto& estado = blocos(dados);
  if (estado.estado == EstadoPagina::Ligacao::sem || !jsc_value_is_string(texto)) return 0;
  const std::uint64_t numero = estado.proximo_pedido++;
  if (!enviar_trama(estado, Trama{TipoTrama::pedido, numero, texto_de(texto), {}})) return 0;
  return static_cast<double>(numero);
}

int procurar_feito(EstadoPagina& estado, double numero) {
  auto it = estado.feitos.find(static_cast<std::uint64_t>(numero));
  return it == estado.feitos.end() ? -1 : it->second.descritor();
}

int procurar_recebido(EstadoPagina& estado, double numero) {
  const FicheiroAberto* bloco = estado.recebidos.procurar(static_cast<std::uint64_t>(numero));
  return bloco == nullptr ? -1 : bloco->descritor();
}

std::string_view bytes_de(JSCValue* vista) {
  if (!jsc_value_is_typed_array(vista) ||
      jsc_value_typed_array_get_type(vista) != JSC_TYPED_ARRAY_UINT8) {
    return {};
  }
  gsize tamanho = 0;
  auto* dados = static_cast<const char*>(jsc_value_typed_array_get_data(vista, &tamanho));
  return dados == nullptr ? std::string_view() : std::string_view(dados, tamanho);
}

bool posicao_valida(double posicao) {
  return posicao >= 0 && posicao <= 9007199254740992.0;
}

double criar(double tamanho, gpointer dados) {
  if (!(tamanho >= 1 && tamanho <= 9007199254740992.0)) return 0;
  auto descritor = zavel::platform::criar_memoria(static_cast<std::size_t>(tamanho));
  if (!descritor) return 0;
  auto& b = blocos(dados);
  const std::uint64_t numero = b.proximo++;
  b.feitos[numero] = FicheiroAberto(*descritor);
  return static_cast<double>(numero);
}

gboolean escrever(double numero, JSCValue* vista, double posicao, gpointer dados) {
  const int descritor = procurar_feito(blocos(dados), numero);
  if (descritor < 0 || !posicao_valida(posicao)) return FALSE;
  return zavel::platform::escrever_memoria(descritor, bytes_de(vista),
                                           static_cast<std::size_t>(posicao))
             ? TRUE
             : FALSE;
}

// A block sent by WebKit's message (the page has no connection); the descriptor stays the
// caller's.
bool enviar_bloco_por_mensagem(WebKitWebPage* pagina, std::uint64_t numero, int descritor) {
  GUnixFDList* descritores = g_unix_fd_list_new();
  const bool juntou = g_unix_fd_list_append(descritores, descritor, nullptr) >= 0;
  if (juntou) {
    WebKitUserMessage* mensagem = webkit_user_message_new_with_fd_list(
        zavel::webview::MENSAGEM_BYTES, zavel::webview::parametros_bloco(numero), descritores);
    webkit_web_page_send_message_to_view(pagina, mensagem, nullptr, nullptr, nullptr);
  }
  g_object_unref(descritores);
  return juntou;
}

gboolean enviar(double numero, gpointer dados) {
  auto& estado = blocos(dados);
  auto& feitos = estado.feitos;
  auto it = feitos.find(static_cast<std::uint64_t>(numero));
  if (it == feitos.end()) return FALSE;
  FicheiroAberto descritor = std::move(it->second);
  feitos.erase(it);
  if (!zavel::platform::fixar_tamanho_memoria(descritor.descritor())) return FALSE;
  // Behind the requests already sent, on the page's connection when it has one.
  if (estado.estado != EstadoPagina::Ligacao::sem) {
    Trama trama{TipoTrama::bloco, static_cast<std::uint64_t>(numero), {}, std::move(descritor)};
    return enviar_trama(estado, std::move(trama)) ? TRUE : FALSE;
  }
  WebKitWebPage* pagina =
      webkit_web_extension_get_page(extensao_web(), static_cast<DadosFuncao*>(dados)->pagina);
  return pagina != nullptr && enviar_bloco_por_mensagem(pagina, static_cast<std::uint64_t>(numero),
                                                        descritor.descritor())
             ? TRUE
             : FALSE;
}

double tamanho(double numero, gpointer dados) {
  const int descritor = procurar_recebido(blocos(dados), numero);
  if (descritor < 0) return -1;
  auto t = zavel::platform::tamanho_memoria(descritor);
  return t ? static_cast<double>(*t) : -1;
}

gboolean ler(double numero, JSCValue* destino, double posicao, gpointer dados) {
  const int descritor = procurar_recebido(blocos(dados), numero);
  const std::string_view bytes = bytes_de(destino);
  if (descritor < 0 || bytes.empty() || !posicao_valida(posicao)) return FALSE;
  return zavel::platform::ler_memoria(descritor, const_cast<char*>(bytes.data()), bytes.size(),
                                      static_cast<std::size_t>(posicao))
             ? TRUE
             : FALSE;
}

void largar(double numero, gpointer dados) {
  blocos(dados).feitos.erase(static_cast<std::uint64_t>(numero));
}

// A block the relay has taken, or one it will not take: the connection may be read again.
void largar_recebido(EstadoPagina& estado, std::uint64_t numero) {
  estado.recebidos.largar(numero);
  if (estado.ligacao) estado.ligacao->retomar();
}

void libertar(double numero, gpointer dados) {
  largar_recebido(blocos(dados), static_cast<std::uint64_t>(numero));
}

template <class F, class... Tipos>
void definir_funcao(JSCValue* objeto, JSCContext* contexto, const char* nome, F funcao,
                    DadosFuncao ligacao, GType retorno, Tipos... parametros) {
  JSCValue* f = jsc_value_new_function(
      contexto, nome, G_CALLBACK(funcao), new DadosFuncao(ligacao),
      [](gpointer d) { delete static_cast<DadosFuncao*>(d); }, retorno,
      static_cast<guint>(sizeof...(parametros)), parametros...);
  jsc_value_object_set_property(objeto, nome, f);
  g_object_unref(f);
}

void pedir_ligacao(WebKitWebPage* pagina);

// The relay's world of the page's top frame, with the functions in place.
void instalar(WebKitWebPage* pagina, WebKitFrame* quadro) {
  if (!webkit_frame_is_main_frame(quadro)) return;
  JSCContext* contexto = webkit_frame_get_js_context_for_script_world(quadro, mundo_rele());
  JSCValue* global = jsc_context_get_global_object(contexto);
  if (!jsc_value_object_has_property(global, kObjeto)) {
    const DadosFuncao ligacao{webkit_web_page_get_id(pagina)};
    JSCValue* objeto = jsc_value_new_object(contexto, nullptr, nullptr);
    const GType n = G_TYPE_DOUBLE;
    const GType v = JSC_TYPE_VALUE;
    definir_funcao(objeto, contexto, "pedir", pedir, ligacao, n, v);
    definir_funcao(objeto, contexto, "criar", criar, ligacao, n, n);
    definir_funcao(objeto, contexto, "escrever", escrever, ligacao, G_TYPE_BOOLEAN, n, v, n);
    definir_funcao(objeto, contexto, "enviar", enviar, ligacao, G_TYPE_BOOLEAN, n);
    definir_funcao(objeto, contexto, "tamanho", tamanho, ligacao, n, n);
    definir_funcao(objeto, contexto, "ler", ler, ligacao, G_TYPE_BOOLEAN, n, v, n);
    definir_funcao(objeto, contexto, "largar", largar, ligacao, G_TYPE_NONE, n);
    definir_funcao(objeto, contexto, "libertar", libertar, ligacao, G_TYPE_NONE, n);
    jsc_value_object_define_property_data(global, kObjeto, JSC_VALUE_PROPERTY_CONFIGURABLE, objeto);
    g_object_unref(objeto);
    // A new document: the blocks kept for the one before will never be taken.
    EstadoPagina& estado = paginas()[ligacao.pagina];
    estado.recebidos.largar_todos();
    if (estado.ligacao) estado.ligacao->retomar();
  }
  g_object_unref(global);
  g_object_unref(contexto);
  pedir_ligacao(pagina);
}

void ao_limpar_janela(WebKitScriptWorld*, WebKitWebPage* pagina, WebKitFrame* quadro, gpointer) {
  instalar(pagina, quadro);
}

// The relay's world of the page's top frame.
JSCContext* contexto_rele(WebKitWebPage* pagina) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* quadro = webkit_web_page_get_main_frame(pagina);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return webkit_frame_get_js_context_for_script_world(quadro, mundo_rele());
}

// Calls the relay's `funcao` on the page's top frame with `valores` (taken), when the relay set
// it there: whether it answered true.
bool chamar_rele(WebKitWebPage* pagina, const char* funcao, std::vector<JSCValue*> valores) {
  JSCContext* contexto = contexto_rele(pagina);
  JSCValue* objeto = jsc_context_get_value(contexto, kObjeto);
  bool verdade = false;
  if (jsc_value_is_object(objeto)) {
    JSCValue* f = jsc_value_object_get_property(objeto, funcao);
    if (jsc_value_is_function(f)) {
      JSCValue* r = jsc_value_function_callv(f, static_cast<guint>(valores.size()), valores.data());
      verdade = r != nullptr && jsc_value_is_boolean(r) && jsc_value_to_boolean(r);
      g_clear_object(&r);
    }
    g_object_unref(f);
  }
  for (JSCValue* v : valores) g_object_unref(v);
  g_object_unref(objeto);
  g_object_unref(contexto);
  return verdade;
}

JSCValue* texto_js(JSCContext* contexto, const std::string& texto) {
  GBytes* bytes = g_bytes_new_static(texto.data(), texto.size());
  JSCValue* valor = jsc_value_new_string_from_bytes(contexto, bytes);
  g_bytes_unref(bytes);
  return valor;
}

// A block the program sent: kept for the relay, which is told it came.
void guardar_bloco(WebKitWebPage* pagina, std::uint64_t numero, FicheiroAberto descritor) {
  paginas()[webkit_web_page_get_id(pagina)].recebidos.guardar(numero, std::move(descritor));
  JSCContext* contexto = contexto_rele(pagina);
  chamar_rele(pagina, "aoChegar", {jsc_value_new_number(contexto, static_cast<double>(numero))});
  g_object_unref(contexto);
}

// A frame on the page's connection, handed to the relay as WebKit's reply would give it. The
// block of an answer the relay does not take (its document is gone) is let go.
void ao_receber_trama(guint64 id, Trama trama) {
  WebKitWebPage* pagina = webkit_web_extension_get_page(extensao_web(), id);
  if (pagina == nullptr) return;
  if (trama.tipo == TipoTrama::bloco) {
    guardar_bloco(pagina, trama.numero, std::move(trama.descritor));
    return;
  }
  JSCContext* contexto = contexto_rele(pagina);
  if (trama.tipo == TipoTrama::evento) {
    chamar_rele(pagina, "aoEvento", {texto_js(contexto, trama.conteudo)});
  } else if (const std::uint64_t pedido = trama.numero;
             auto forma = zavel::webview::resposta_da_trama(std::move(trama))) {
    JSCValue* numero = jsc_value_new_number(contexto, static_cast<double>(pedido));
    const auto* erro = std::get_if<zavel::webview::RespostaErro>(&*forma);
    const bool tomada =
        erro != nullptr
            ? chamar_rele(
                  pagina, "aoResponder",
                  {numero, jsc_value_new_null(contexto), texto_js(contexto, erro->mensagem)})
            : chamar_rele(pagina, "aoResponder",
                          {numero, zavel::webview::valor_da_resposta(contexto, *forma)});
    const auto* bloco = std::get_if<zavel::webview::RespostaBloco>(&*forma);
    if (!tomada && bloco != nullptr) largar_recebido(paginas()[id], bloco->numero);
  }
  g_object_unref(contexto);
}

// The connection closed: the relay refuses what was sent on it, and later requests go by
// WebKit's messages.
void ao_fechar(guint64 id) {
  auto it = paginas().find(id);
  if (it == paginas().end()) return;
  it->second.estado = EstadoPagina::Ligacao::sem;
  it->second.ligacao.reset();
  if (WebKitWebPage* pagina = webkit_web_extension_get_page(extensao_web(), id)) {
    chamar_rele(pagina, "aoFechar", {});
  }
}

// Without a connection, what waited for it: blocks go by WebKit's messages first, then the
// relay sends the requests, in order, by WebKit's messages too.
void sem_ligacao(WebKitWebPage* pagina, std::vector<Trama> em_espera) {
  std::vector<double> pedidos;
  for (Trama& trama : em_espera) {
    if (trama.tipo == TipoTrama::pedido) {
      pedidos.push_back(static_cast<double>(trama.numero));
    } else if (trama.tipo == TipoTrama::bloco && pagina != nullptr) {
      enviar_bloco_por_mensagem(pagina, trama.numero, trama.descritor.descritor());
    }
  }
  if (pagina == nullptr || pedidos.empty()) return;
  JSCContext* contexto = contexto_rele(pagina);
  JSCValue* numeros = jsc_value_new_array(contexto, G_TYPE_NONE);
  for (std::size_t i = 0; i < pedidos.size(); ++i) {
    JSCValue* n = jsc_value_new_number(contexto, pedidos[i]);
    jsc_value_object_set_property_at_index(numeros, static_cast<guint>(i), n);
    g_object_unref(n);
  }
  chamar_rele(pagina, "aoSemLigacao", {numeros});
  g_object_unref(contexto);
}

// The program's reply to the ask: the connection's descriptor, or none. What waited goes on
// it in order, or by WebKit's messages without it.
void ao_ligar(GObject* fonte, GAsyncResult* resultado, gpointer dados) {
  const guint64 id = GPOINTER_TO_SIZE(dados);
  WebKitUserMessage* resposta =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(fonte), resultado, nullptr);
  GUnixFDList* lista = resposta != nullptr ? webkit_user_message_get_fd_list(resposta) : nullptr;
  const int descritor = lista != nullptr && g_unix_fd_list_get_length(lista) == 1
                            ? g_unix_fd_list_get(lista, 0, nullptr)
                            : -1;
  g_clear_object(&resposta);
  auto it = paginas().find(id);
  if (it == paginas().end()) {
    if (descritor >= 0) close(descritor);
    return;
  }
  EstadoPagina& estado = it->second;
  std::vector<Trama> em_espera = std::move(estado.em_espera);
  if (descritor < 0) {
    estado.estado = EstadoPagina::Ligacao::sem;
    sem_ligacao(webkit_web_extension_get_page(extensao_web(), id), std::move(em_espera));
    return;
  }
  // Held back only by the blocks the relay has not taken: what this side sends waits in its
  // queue meanwhile, and it is this side's reading that lets the program's queue drain.
  LigacaoDireta::Fluxo fluxo{false, [id] {
                               auto it = paginas().find(id);
                               return it == paginas().end() || !it->second.recebidos.cheio();
                             }};
  estado.ligacao = LigacaoDireta::abrir(
      descritor, [id](Trama trama) { ao_receber_trama(id, std::move(trama)); },
      [id] { ao_fechar(id); }, std::move(fluxo));
  estado.estado = EstadoPagina::Ligacao::ligada;
  for (Trama& trama : em_espera) {
    if (estado.estado == EstadoPagina::Ligacao::ligada) estado.ligacao->enviar(std::move(trama));
  }
}

// Asks the program for the page's connection, once.
void pedir_ligacao(WebKitWebPage* pagina) {
  const guint64 id = webkit_web_page_get_id(pagina);
  auto& estado = paginas()[id];
  if (estado.estado != EstadoPagina::Ligacao::por_pedir) return;
  estado.estado = EstadoPagina::Ligacao::a_pedir;
  webkit_web_page_send_message_to_view(
      pagina,
      webkit_user_message_new(zavel::webview::MENSAGEM_LIGACAO,
                              g_variant_new("(t)", static_cast<guint64>(id))),
      nullptr, ao_ligar, GSIZE_TO_POINTER(id));
}

// A block the program sent by WebKit's messages (the page had no connection yet).
gboolean ao_receber_mensagem(WebKitWebPage* pagina, WebKitUserMessage* mensagem, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(mensagem), zavel::webview::MENSAGEM_BYTES) != 0) {
    return FALSE;
  }
  auto bloco = zavel::webview::ler_bloco(webkit_user_message_get_parameters(mensagem),
                                         webkit_user_message_get_fd_list(mensagem));
  if (bloco) guardar_bloco(pagina, bloco->numero, std::move(bloco->descritor));
  return TRUE;
}

void ao_criar_pagina(WebKitWebExtension*, WebKitWebPage* pagina, gpointer) {
  const guint64 id = webkit_web_page_get_id(pagina);
  paginas()[id];
  g_signal_connect(pagina, "user-message-received", G_CALLBACK(ao_receber_mensagem), nullptr);
  g_object_weak_ref(
      G_OBJECT(pagina), [](gpointer id, GObject*) { paginas().erase(GPOINTER_TO_SIZE(id)); },
      GSIZE_TO_POINTER(id));
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extensao) {
  // Made before any page exists: the relay's scripts and message handler, named after this
  // world, then run in it.
  extensao_web() = extensao;
  g_signal_connect(mundo_rele(), "window-object-cleared", G_CALLBACK(ao_limpar_janela), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(ao_limpar_janela), nullptr);
  g_signal_connect(extensao, "page-created", G_CALLBACK(ao_criar_pagina), nullptr);
}
