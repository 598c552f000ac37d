// The window framework's web-process extension: file contents cross between the relay and the
// program in memory files handed over by their descriptors, never as script strings inside a
// message (WebKit copies and converts those character by character, on both main threads).
// The relay (isolated world, top frame) finds `__zavel_bytes` on its global object:
//   criar(tamanho)                -> the number of a new block, 0 when none could be made;
//   escrever(numero, bytes, pos)  -> true when the Uint8Array was written at `pos`;
//   enviar(numero)                -> true when the block went to the program (size sealed);
//   tamanho(numero)               -> the size of a block the program sent, -1 before it came;
//   ler(numero, destino, pos)     -> true when the Uint8Array `destino` was filled from `pos`;
//   largar(numero)                :  a block made here that will not be sent;
//   libertar(numero)              :  a block the program sent that is read;
//   aoChegar                      :  set by the relay, called with each block's number as it comes.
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
#include <string_view>

#include "platform/memoria_partilhada.hpp"
#include "platform/webview/mensagens_bytes.hpp"
#include "platform/webview/scripts_pagina.hpp"

namespace {

constexpr char kObjeto[] = "__zavel_bytes";

struct Descritor {
  explicit Descritor(int d) : valor(d) {}
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  ~Descritor() { close(valor); }
  int valor;
};

struct BlocosPagina {
  std::uint64_t proximo = 1;
  std::map<std::uint64_t, std::unique_ptr<Descritor>> feitos;
  std::map<std::uint64_t, std::unique_ptr<Descritor>> recebidos;
};

// By web page identifier; an entry goes with its page.
std::map<guint64, BlocosPagina>& paginas() {
  static auto* mapa = new std::map<guint64, BlocosPagina>();
  return *mapa;
}

WebKitScriptWorld* mundo_rele() {
  static WebKitScriptWorld* mundo = webkit_script_world_new_with_name(zavel::webview::MUNDO_RELE);
  return mundo;
}

struct Ligacao {
  WebKitWebExtension* extensao;
  guint64 pagina;
};

BlocosPagina& blocos(gpointer dados) {
  return paginas()[static_cast<Ligacao*>(dados)->pagina];
}

int procurar(const std::map<std::uint64_t, std::unique_ptr<Descritor>>& mapa, double numero) {
  auto it = mapa.find(static_cast<std::uint64_t>(numero));
  return it == mapa.end() ? -1 : it->second->valor;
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
  b.feitos[numero] = std::make_unique<Descritor>(*descritor);
  return static_cast<double>(numero);
}

gboolean escrever(double numero, JSCValue* vista, double posicao, gpointer dados) {
  const int descritor = procurar(blocos(dados).feitos, numero);
  if (descritor < 0 || !posicao_valida(posicao)) return FALSE;
  return zavel::platform::escrever_memoria(descritor, bytes_de(vista),
                                           static_cast<std::size_t>(posicao))
             ? TRUE
             : FALSE;
}

gboolean enviar(double numero, gpointer dados) {
  auto* ligacao = static_cast<Ligacao*>(dados);
  auto& feitos = blocos(dados).feitos;
  auto it = feitos.find(static_cast<std::uint64_t>(numero));
  if (it == feitos.end()) return FALSE;
  const std::unique_ptr<Descritor> descritor = std::move(it->second);
  feitos.erase(it);
  WebKitWebPage* pagina = webkit_web_extension_get_page(ligacao->extensao, ligacao->pagina);
  if (pagina == nullptr || !zavel::platform::fixar_tamanho_memoria(descritor->valor)) return FALSE;
  GUnixFDList* descritores = g_unix_fd_list_new();
  const bool juntou = g_unix_fd_list_append(descritores, descritor->valor, nullptr) >= 0;
  if (juntou) {
    WebKitUserMessage* mensagem = webkit_user_message_new_with_fd_list(
        zavel::webview::MENSAGEM_BYTES,
        zavel::webview::parametros_bloco(static_cast<std::uint64_t>(numero)), descritores);
    webkit_web_page_send_message_to_view(pagina, mensagem, nullptr, nullptr, nullptr);
  }
  g_object_unref(descritores);
  return juntou ? TRUE : FALSE;
}

double tamanho(double numero, gpointer dados) {
  const int descritor = procurar(blocos(dados).recebidos, numero);
  if (descritor < 0) return -1;
  auto t = zavel::platform::tamanho_memoria(descritor);
  return t ? static_cast<double>(*t) : -1;
}

gboolean ler(double numero, JSCValue* destino, double posicao, gpointer dados) {
  const int descritor = procurar(blocos(dados).recebidos, numero);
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

void libertar(double numero, gpointer dados) {
  blocos(dados).recebidos.erase(static_cast<std::uint64_t>(numero));
}

template <class F, class... Tipos>
void definir_funcao(JSCValue* objeto, JSCContext* contexto, const char* nome, F funcao,
                    Ligacao ligacao, GType retorno, Tipos... parametros) {
  JSCValue* f = jsc_value_new_function(
      contexto, nome, G_CALLBACK(funcao), new Ligacao(ligacao),
      [](gpointer d) { delete static_cast<Ligacao*>(d); }, retorno,
      static_cast<guint>(sizeof...(parametros)), parametros...);
  jsc_value_object_set_property(objeto, nome, f);
  g_object_unref(f);
}

// The relay's world of the page's top frame, with the functions in place.
void instalar(WebKitWebExtension* extensao, WebKitWebPage* pagina, WebKitFrame* quadro) {
  if (!webkit_frame_is_main_frame(quadro)) return;
  JSCContext* contexto = webkit_frame_get_js_context_for_script_world(quadro, mundo_rele());
  JSCValue* global = jsc_context_get_global_object(contexto);
  if (!jsc_value_object_has_property(global, kObjeto)) {
    const Ligacao ligacao{extensao, webkit_web_page_get_id(pagina)};
    JSCValue* objeto = jsc_value_new_object(contexto, nullptr, nullptr);
    const GType n = G_TYPE_DOUBLE;
    const GType v = JSC_TYPE_VALUE;
    definir_funcao(objeto, contexto, "criar", criar, ligacao, n, n);
    definir_funcao(objeto, contexto, "escrever", escrever, ligacao, G_TYPE_BOOLEAN, n, v, n);
    definir_funcao(objeto, contexto, "enviar", enviar, ligacao, G_TYPE_BOOLEAN, n);
    definir_funcao(objeto, contexto, "tamanho", tamanho, ligacao, n, n);
    definir_funcao(objeto, contexto, "ler", ler, ligacao, G_TYPE_BOOLEAN, n, v, n);
    definir_funcao(objeto, contexto, "largar", largar, ligacao, G_TYPE_NONE, n);
    definir_funcao(objeto, contexto, "libertar", libertar, ligacao, G_TYPE_NONE, n);
    jsc_value_object_define_property_data(global, kObjeto, JSC_VALUE_PROPERTY_CONFIGURABLE, objeto);
    g_object_unref(objeto);
  }
  g_object_unref(global);
  g_object_unref(contexto);
}

void ao_limpar_janela(WebKitScriptWorld*, WebKitWebPage* pagina, WebKitFrame* quadro,
                      gpointer extensao) {
  instalar(static_cast<WebKitWebExtension*>(extensao), pagina, quadro);
}

// A block the program sent: kept for the relay, which is told it came.
gboolean ao_receber_mensagem(WebKitWebPage* pagina, WebKitUserMessage* mensagem, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(mensagem), zavel::webview::MENSAGEM_BYTES) != 0) {
    return FALSE;
  }
  auto bloco = zavel::webview::ler_bloco(webkit_user_message_get_parameters(mensagem),
                                         webkit_user_message_get_fd_list(mensagem));
  if (!bloco) return TRUE;
  auto& recebidos = paginas()[webkit_web_page_get_id(pagina)].recebidos;
  recebidos[bloco->numero] = std::make_unique<Descritor>(bloco->descritor);
  while (recebidos.size() > zavel::webview::BLOCOS_POR_TOMAR) recebidos.erase(recebidos.begin());

  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* quadro = webkit_web_page_get_main_frame(pagina);
  G_GNUC_END_IGNORE_DEPRECATIONS
  JSCContext* contexto = webkit_frame_get_js_context_for_script_world(quadro, mundo_rele());
  JSCValue* objeto = jsc_context_get_value(contexto, kObjeto);
  if (jsc_value_is_object(objeto)) {
    JSCValue* aviso = jsc_value_object_get_property(objeto, "aoChegar");
    if (jsc_value_is_function(aviso)) {
      JSCValue* r = jsc_value_function_call(aviso, G_TYPE_DOUBLE,
                                            static_cast<double>(bloco->numero), G_TYPE_NONE);
      g_clear_object(&r);
    }
    g_object_unref(aviso);
  }
  g_object_unref(objeto);
  g_object_unref(contexto);
  return TRUE;
}

void ao_criar_pagina(WebKitWebExtension*, WebKitWebPage* pagina, gpointer) {
  g_signal_connect(pagina, "user-message-received", G_CALLBACK(ao_receber_mensagem), nullptr);
  g_object_weak_ref(
      G_OBJECT(pagina), [](gpointer id, GObject*) { paginas().erase(GPOINTER_TO_SIZE(id)); },
      GSIZE_TO_POINTER(webkit_web_page_get_id(pagina)));
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extensao) {
  // Made before any page exists: the relay's scripts and message handler, named after this
  // world, then run in it.
  g_signal_connect(mundo_rele(), "window-object-cleared", G_CALLBACK(ao_limpar_janela), extensao);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(ao_limpar_janela), extensao);
  g_signal_connect(extensao, "page-created", G_CALLBACK(ao_criar_pagina), nullptr);
}
