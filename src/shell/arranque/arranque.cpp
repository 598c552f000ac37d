/*
 * Runs the program. GTK is started, WebKit's helper programs are checked, the embedded resources
 * are registered, and the configuration is built on a large-stack thread before the framework's
 * run begins. The command handler is set before the run but dispatches nothing until the setup
 * callback, run inside it, fills the shared services pointer. Setup resolves the start address,
 * registers the shared states and builds the loading and main windows; the end hook cancels export
 * jobs.
 */
#include "shell/arranque/arranque.hpp"

#include <glib.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "pdf_export/tarefas_exportacao.hpp"
#include "platform/ficheiros.hpp"
#include "shell/arranque/alterar_url_destino.hpp"
#include "shell/arranque/configuracao.hpp"
#include "shell/arranque/configuracao_wrapper.hpp"
#include "shell/arranque/servicos_comandos.hpp"
#include "shell/base/estados.hpp"
#include "shell/comandos/despachar_comando.hpp"
#include "shell/ecras/ligacao_ecras.hpp"
#include "shell/menu_contexto/registo_menu_contexto.hpp"
#include "shell/scripts_pagina/scripts.hpp"

// Called once in executar_aplicacao, after the WebKit check and before the configuration is built.
extern "C" void zavel_web_register_resource(void);

namespace zavel::shell {
namespace {

constexpr char TITULO_ERRO_WEBKIT[] = "zavel — WebKitGTK necessário";
constexpr char TEXTO_INSTALACAO[] =
    "O motor web WebKitGTK não está instalado ou não foi detetado.\n\n"
    "Instale o pacote libwebkit2gtk-4.1-0 com o gestor de pacotes do sistema (por exemplo: sudo "
    "apt install libwebkit2gtk-4.1-0).\nDepois da instalação, volte a abrir o zavel.\n\n"
    "Se o zavel foi instalado através de um pacote, reinstale esse pacote com ligação à "
    "Internet para repor as dependências.";

// An unset variable and one that is not valid UTF-8 both give nothing, so the caller falls back.
std::optional<std::string> variavel_utf8(const char* nome) {
  const char* valor = std::getenv(nome);
  if (valor == nullptr || !g_utf8_validate(valor, -1, nullptr)) return std::nullopt;
  return std::string(valor);
}

// Builds the built-in configuration on a thread with an 8 MiB stack, as the framework
// expects; the main thread waits for it.
Resultado<webview::ConfiguracaoAplicacao> construir_configuracao() {
  struct Trabalho {
    webview::ConfiguracaoAplicacao configuracao;
    bool falhou = false;
  } trabalho;
  pthread_attr_t atributos;
  pthread_attr_init(&atributos);
  pthread_attr_setstacksize(&atributos, 8u << 20);
  pthread_t fio;
  auto corpo = [](void* dados) -> void* {
    auto* t = static_cast<Trabalho*>(dados);
    // No exception leaves the thread body. A failure is only flagged, and after the join the main
    // thread ends the process with code 101.
    try {
      t->configuracao = configuracao_embutida();
    } catch (...) {
      t->falhou = true;
    }
    return nullptr;
  };
  const int erro = pthread_create(&fio, &atributos, corpo, &trabalho);
  pthread_attr_destroy(&atributos);
  // pthread_create returns its error number instead of setting errno.
  if (erro != 0) return falha(std::strerror(erro));
  pthread_join(fio, nullptr);
  if (trabalho.falhou) std::exit(101);
  return std::move(trabalho.configuracao);
}

}  // namespace

void terminar_exportacoes() {
  pdf_export::cancelar_tarefas_exportacao();
  // A job that outlasts the wait is left to the process's end; the clean-up of a later job in
  // the same folders removes what it leaves.
  (void)pdf_export::aguardar_tarefas_exportacao(ESPERA_EXPORTACOES_NO_FIM);
}

Resultado<void> verificar_webkit() {
  for (const char* programa : {"WebKitWebProcess", "WebKitNetworkProcess"}) {
    const std::string caminho = std::string(ZAVEL_PASTA_WEBKIT) + "/" + programa;
    // Each helper must be found by stat in ZAVEL_PASTA_WEBKIT. A missing file or path part gives
    // the install text; any other errno is shown by its number.
    struct stat info {};
    if (::stat(caminho.c_str(), &info) == 0) continue;
    if (errno == ENOENT || errno == ENOTDIR) return falha(TEXTO_INSTALACAO);
    return falha("Não foi possível verificar o WebKitGTK (erro " + std::to_string(errno) + ").");
  }
  return {};
}

void mostrar_erro_webkit(const std::string& mensagem) {
  webview::mostrar_erro_de_arranque(TITULO_ERRO_WEBKIT, mensagem);
}

Resultado<Endereco> resolver_endereco_inicial(const std::optional<std::string>& ambiente,
                                              const std::filesystem::path& pasta) {
  // The environment's or built-in address is validated first, and a failure there is returned even
  // when wrapper.json exists.
  auto endereco = validar_url_destino(ambiente.value_or(std::string(URL_DESTINO_PREDEFINIDO)));
  if (!endereco) return endereco;
  const auto caminho = pasta / NOME_CONFIGURACAO_WRAPPER;
  struct stat info {};
  // Any stat failure counts as no file. Once the file exists, an unreadable file, a bad format or
  // an invalid URL in it is returned as an error, with no fallback.
  if (::stat(caminho.c_str(), &info) != 0) return endereco;
  auto texto = platform::ler_ficheiro_inteiro(caminho);
  if (!texto) return texto.erro_como_valor();
  auto configuracao = ler_configuracao_wrapper(*texto);
  if (!configuracao) return configuracao.erro_como_valor();
  return validar_url_destino(configuracao->url_destino);
}

Resultado<std::shared_ptr<const ServicosComandos>> configurar_aplicacao(
    const webview::Aplicacao& app) {
  const std::string wrapper = script_wrapper();
  auto pasta = pasta_configuracao_programa();
  if (!pasta) return pasta.erro_como_valor();
  auto inicio = resolver_endereco_inicial(variavel_utf8("PELUN_START_URL"), *pasta);
  if (!inicio) return inicio.erro_como_valor();

  // The three states are shared pointers, handed both to app.gerir and, through estados, to
  // ligar_ecras.
  const EstadosPartilhados estados{std::make_shared<DominioAutorizado>(inicio->host),
                                   std::make_shared<EstadoPedidoFecho>(),
                                   std::make_shared<EstadoArranque>()};
  app.gerir(estados.dominio);
  app.gerir(estados.fecho);
  app.gerir(estados.arranque);
  const std::string versao = script_versao(VERSAO_APLICACAO);

  // The loading window shows the embedded /loading.html at 400 by 280, fixed in size, frameless,
  // kept above other windows and centred, with only the version script.
  webview::OpcoesJanela carregamento;
  carregamento.rotulo = "loading";
  carregamento.conteudo = webview::ConteudoJanela::embutido;
  carregamento.endereco = "/loading.html";
  carregamento.titulo = "zavel";
  carregamento.largura = 400;
  carregamento.altura = 280;
  carregamento.redimensionavel = false;
  carregamento.moldura = false;
  carregamento.sempre_no_topo = true;
  carregamento.centrada = true;
  carregamento.script_pagina = versao;

  webview::OpcoesJanela principal;
  principal.rotulo = "main";
  principal.conteudo = webview::ConteudoJanela::externo;
  principal.endereco = inicio->texto;
  principal.titulo = "zavel";
  principal.largura = 1280;
  principal.altura = 800;
  principal.arrastar_ficheiros = false;
  // The main page gets the version script, a line break, then the wrapper script.
  principal.script_pagina = versao + "\n" + wrapper;
  // ligar_ecras receives both option sets before they are moved into construir_janela.
  const LigacaoEcras ecras = ligar_ecras(app, estados, carregamento, principal);

  if (auto j = app.construir_janela(std::move(carregamento)); !j) return j.erro_como_valor();
  if (auto j = app.construir_janela(std::move(principal)); !j) return j.erro_como_valor();
  registar_filtro_menu_contexto(app);
  if (auto g = instalar_ganchos_principal(app, ecras); !g) return g.erro_como_valor();
  return criar_servicos_comandos(app, ecras.contexto);
}

int executar_aplicacao() {
  // A GTK failure goes only to stderr and a missing WebKit gets a dialog; both exit with 1, while
  // a failed configuration exits with 101.
  if (auto gtk = webview::iniciar_gtk(); !gtk) {
    std::fprintf(stderr, "zavel: %s\n", gtk.erro().c_str());
    return 1;
  }
  if (auto webkit = verificar_webkit(); !webkit) {
    mostrar_erro_webkit(webkit.erro());
    return 1;
  }
  zavel_web_register_resource();
  auto configuracao = construir_configuracao();
  if (!configuracao) {
    std::fprintf(stderr, "zavel: %s\n", configuracao.erro().c_str());
    return 101;
  }
  webview::ConfiguracaoAplicacao c = std::move(configuracao).valor();
  configurar_ortografia(c);
  // The handler is part of the configuration, made before the run; setup, inside the run,
  // hands it the services it dispatches with.
  auto servicos = std::make_shared<std::shared_ptr<const ServicosComandos>>();
  c.tratador_comandos = [servicos](webview::PedidoComando& pedido) {
    return *servicos != nullptr && despachar_comando(pedido, *servicos);
  };
  c.ao_terminar = terminar_exportacoes;
  return webview::correr_aplicacao(std::move(c),
                                   [servicos](const webview::Aplicacao& app) -> Resultado<void> {
                                     auto feitos = configurar_aplicacao(app);
                                     if (!feitos) return feitos.erro_como_valor();
                                     *servicos = std::move(feitos).valor();
                                     return {};
                                   });
}

}  // namespace zavel::shell
