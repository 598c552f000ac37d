#include "platform/webview/ligacao_direta.hpp"

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/memoria_partilhada.hpp"
#include "platform/webview/fila_principal.hpp"

namespace zavel::webview {
namespace {

// What precedes a frame's content in its packet.
struct Cabecalho {
  char tipo;
  std::uint8_t em_memoria;  // 1: the content is the attached memory file's
  std::array<std::uint8_t, 6> reservado;
  std::uint64_t numero;
};
static_assert(sizeof(Cabecalho) == 16);

// A longer content goes in a memory file: a packet must fit the socket's buffer whole.
constexpr std::size_t kEmLinha = 48 * 1024;
// What the other side may make this side hold: a content in a memory file.
constexpr std::size_t kConteudoMaximo = std::size_t{2} << 30;
// Frames waiting to be sent past which a side with Fluxo::parar_com_fila stops reading the
// other (they are still all sent). Events sent past kTramasParaEventos go another way.
constexpr std::size_t kTramasEmFila = 1024;
constexpr std::size_t kDescritoresEmFila = 64;
constexpr std::size_t kBytesEmFila = std::size_t{32} << 20;
constexpr std::size_t kTramasParaEventos = 4096;
// Frames handed on per turn of the main loop: a side that sends without pause must not hold
// the loop. Past them, the reading waits for the loop's lower priorities (the window's redraw
// among them) to have had their turn.
constexpr int kTramasPorVez = 64;

bool tipo_conhecido(char tipo) {
  switch (static_cast<TipoTrama>(tipo)) {
    case TipoTrama::pedido:
    case TipoTrama::bloco:
    case TipoTrama::texto:
    case TipoTrama::json:
    case TipoTrama::erro:
    case TipoTrama::bloco_resposta:
    case TipoTrama::evento:
      return true;
  }
  return false;
}

// The content moved into a sealed memory file, which the frame then owns. False on failure.
bool conteudo_para_memoria(Trama& trama) {
  auto criado = platform::criar_memoria(trama.conteudo.size());
  if (!criado) return false;
  platform::FicheiroAberto descritor(*criado);
  if (!platform::escrever_memoria(descritor.descritor(), trama.conteudo, 0) ||
      !platform::fixar_tamanho_memoria(descritor.descritor())) {
    return false;
  }
  trama.descritor = std::move(descritor);
  std::string().swap(trama.conteudo);
  return true;
}

// Only a memory file whose size is sealed (read through a read-only mapping), up to the bound;
// takes the descriptor.
bool conteudo_da_memoria(platform::FicheiroAberto descritor, std::string& conteudo) {
  auto memoria = platform::MemoriaPartilhada::abrir_recebida(descritor.largar());
  if (!memoria || memoria->tamanho() > kConteudoMaximo) return false;
  try {
    conteudo.assign(memoria->vista());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Every descriptor a received packet carried, or none when its control data was cut.
std::vector<platform::FicheiroAberto> descritores_recebidos(msghdr& cabecalho) {
  std::vector<platform::FicheiroAberto> descritores;
  for (cmsghdr* c = CMSG_FIRSTHDR(&cabecalho); c != nullptr; c = CMSG_NXTHDR(&cabecalho, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < n; ++i) {
      int d = -1;
      std::memcpy(&d, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
      descritores.emplace_back(d);
    }
  }
  return descritores;
}

}  // namespace

ssize_t enviar_pacote(int socket, std::span<const std::string_view> partes, int descritor) {
  iovec vetores[4];
  std::size_t n = 0;
  for (std::string_view parte : partes) {
    if (parte.empty() || n == std::size(vetores)) continue;
    vetores[n++] = {const_cast<char*>(parte.data()), parte.size()};
  }
  msghdr mensagem{};
  mensagem.msg_iov = vetores;
  mensagem.msg_iovlen = n;
  alignas(cmsghdr) char controlo[CMSG_SPACE(sizeof(int))] = {};
  if (descritor >= 0) {
    mensagem.msg_control = controlo;
    mensagem.msg_controllen = sizeof(controlo);
    cmsghdr* c = CMSG_FIRSTHDR(&mensagem);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &descritor, sizeof(int));
  }
  return sendmsg(socket, &mensagem, MSG_DONTWAIT | MSG_NOSIGNAL);
}

bool criar_par_ligacao(int (&par)[2]) {
  return socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, par) == 0;
}

std::shared_ptr<LigacaoDireta> LigacaoDireta::abrir(int socket, AoReceber ao_receber,
                                                    std::function<void()> ao_fechar, Fluxo fluxo) {
  std::shared_ptr<LigacaoDireta> ligacao(new LigacaoDireta());
  ligacao->socket_ = socket;
  ligacao->entrada_.resize(kEmLinha);
  ligacao->ao_receber_ = std::move(ao_receber);
  ligacao->ao_fechar_ = std::move(ao_fechar);
  ligacao->fluxo_ = std::move(fluxo);
  ligacao->retomar();
  return ligacao;
}

LigacaoDireta::~LigacaoDireta() {
  ao_fechar_ = nullptr;
  fechar();
}

void LigacaoDireta::fechar() {
  if (socket_ < 0) return;
  for (GSource** fonte : {&leitura_, &escrita_}) {
    if (*fonte == nullptr) continue;
    g_source_destroy(*fonte);
    g_source_unref(std::exchange(*fonte, nullptr));
  }
  close(std::exchange(socket_, -1));
  por_enviar_.clear();
  fila_ = {};
  // Last: the handler may drop the last reference to this connection.
  if (auto aviso = std::exchange(ao_fechar_, nullptr)) aviso();
}

bool LigacaoDireta::fila_cheia() const {
  return por_enviar_.size() >= kTramasParaEventos;
}

bool LigacaoDireta::deve_parar() const {
  const bool fila = fluxo_.parar_com_fila &&
                    (fila_.tramas >= kTramasEmFila || fila_.descritores >= kDescritoresEmFila ||
                     fila_.bytes >= kBytesEmFila);
  return fila || (fluxo_.pode_ler && !fluxo_.pode_ler());
}

// Reading (the socket's input at the default priority), held back (only the other end's
// going is watched: poll reports it whatever was asked), or yielding one turn of the loop.
void LigacaoDireta::vigiar_leitura(Leitura estado) {
  if (socket_ < 0 || (estado == estado_leitura_ && leitura_ != nullptr)) return;
  if (leitura_ != nullptr) {
    g_source_destroy(leitura_);
    g_source_unref(std::exchange(leitura_, nullptr));
  }
  estado_leitura_ = estado;
  if (estado == Leitura::a_ceder) {
    leitura_ = g_idle_source_new();
    g_source_set_priority(leitura_, PRIORIDADE_CEDER);
    g_source_set_callback(leitura_, G_SOURCE_FUNC(+[](gpointer dados) -> gboolean {
                            auto eu = static_cast<LigacaoDireta*>(dados)->shared_from_this();
                            eu->estado_leitura_ = Leitura::parada;
                            g_source_unref(std::exchange(eu->leitura_, nullptr));
                            eu->retomar();
                            return G_SOURCE_REMOVE;
                          }),
                          this, nullptr);
  } else {
    const auto condicao =
        estado == Leitura::a_ler ? G_IO_IN | G_IO_HUP | G_IO_ERR : G_IO_HUP | G_IO_ERR;
    leitura_ = g_unix_fd_source_new(socket_, static_cast<GIOCondition>(condicao));
    g_source_set_callback(leitura_,
                          G_SOURCE_FUNC(+[](int, GIOCondition, gpointer dados) -> gboolean {
                            auto* eu = static_cast<LigacaoDireta*>(dados);
                            if (eu->estado_leitura_ == Leitura::a_ler) {
                              eu->ler();
                            } else {
                              eu->shared_from_this()->fechar();  // the other end is gone
                            }
                            return G_SOURCE_CONTINUE;
                          }),
                          this, nullptr);
  }
  g_source_attach(leitura_, nullptr);
}

void LigacaoDireta::retomar() {
  if (socket_ < 0 || estado_leitura_ == Leitura::a_ceder) return;
  vigiar_leitura(deve_parar() ? Leitura::parada : Leitura::a_ler);
}

bool LigacaoDireta::enviar(Trama trama) {
  // Held to the end: a failed send closes the connection, whose handler may drop the last
  // outside reference.
  auto eu = shared_from_this();
  if (socket_ < 0) return false;
  // A frame that cannot be sent whole: the connection closes rather than lose it and go on.
  const std::size_t bytes = trama.conteudo.size();
  if (bytes > kEmLinha && !conteudo_para_memoria(trama)) {
    fechar();
    return false;
  }
  ++fila_.tramas;
  fila_.bytes += bytes;
  if (trama.descritor.aberto()) ++fila_.descritores;
  por_enviar_.push_back({std::move(trama), bytes});
  // Sent at once when the socket takes it; past the bounds, the other side is not read.
  if (escrita_ == nullptr) escrever();
  if (socket_ >= 0 && estado_leitura_ == Leitura::a_ler && deve_parar()) {
    vigiar_leitura(Leitura::parada);
  }
  return socket_ >= 0;
}

void LigacaoDireta::escrever() {
  while (socket_ >= 0 && !por_enviar_.empty()) {
    Trama& t = por_enviar_.front().trama;
    // A frame that carries a descriptor and no block is a long content in a memory file.
    const bool com_descritor = t.descritor.aberto();
    Cabecalho cabecalho{static_cast<char>(t.tipo),
                        static_cast<std::uint8_t>(com_descritor && t.tipo != TipoTrama::bloco),
                        {},
                        t.numero};
    const std::string_view partes[2] = {
        {reinterpret_cast<const char*>(&cabecalho), sizeof(cabecalho)}, t.conteudo};
    if (enviar_pacote(socket_, partes, t.descritor.descritor()) >= 0) {
      --fila_.tramas;
      fila_.bytes -= por_enviar_.front().bytes;
      if (com_descritor) --fila_.descritores;
      por_enviar_.pop_front();
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      vigiar_escrita();
      return;
    }
    fechar();
    return;
  }
  if (escrita_ != nullptr) {
    g_source_destroy(escrita_);
    g_source_unref(std::exchange(escrita_, nullptr));
  }
  // Drained: what the queue held back is read again.
  if (socket_ >= 0 && estado_leitura_ == Leitura::parada) retomar();
}

void LigacaoDireta::vigiar_escrita() {
  if (escrita_ != nullptr) return;
  escrita_ = g_unix_fd_source_new(socket_, G_IO_OUT);
  g_source_set_callback(escrita_, G_SOURCE_FUNC(+[](int, GIOCondition, gpointer dados) -> gboolean {
                          // Held: a failed send closes, and the handler may drop it.
                          auto eu = static_cast<LigacaoDireta*>(dados)->shared_from_this();
                          eu->escrever();
                          return G_SOURCE_CONTINUE;
                        }),
                        this, nullptr);
  g_source_attach(escrita_, nullptr);
}

void LigacaoDireta::ler() {
  // Held while frames are handed on: a handler may drop the last outside reference.
  auto eu = shared_from_this();
  for (int vez = 0; vez < kTramasPorVez; ++vez) {
    if (socket_ < 0 || estado_leitura_ != Leitura::a_ler) return;
    Cabecalho cabecalho{};
    iovec partes[2] = {{&cabecalho, sizeof(cabecalho)}, {entrada_.data(), entrada_.size()}};
    alignas(cmsghdr) char controlo[CMSG_SPACE(sizeof(int))] = {};
    msghdr mensagem{};
    mensagem.msg_iov = partes;
    mensagem.msg_iovlen = 2;
    mensagem.msg_control = controlo;
    mensagem.msg_controllen = sizeof(controlo);
    const ssize_t lidos = recvmsg(socket_, &mensagem, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (lidos < 0 && errno == EINTR) continue;
    if (lidos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // An empty packet may carry descriptors too; any not taken below is closed.
    std::vector<platform::FicheiroAberto> descritores;
    if (lidos >= 0) descritores = descritores_recebidos(mensagem);
    Trama trama;
    trama.tipo = static_cast<TipoTrama>(cabecalho.tipo);
    trama.numero = cabecalho.numero;
    const bool inteira = lidos >= static_cast<ssize_t>(sizeof(Cabecalho)) &&
                         (mensagem.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0 &&
                         tipo_conhecido(cabecalho.tipo) && descritores.size() <= 1;
    bool valida = inteira;
    if (valida) {
      std::string conteudo(entrada_.data(), static_cast<std::size_t>(lidos) - sizeof(Cabecalho));
      const bool com_descritor = descritores.size() == 1;
      if (cabecalho.em_memoria != 0) {
        valida = com_descritor && conteudo.empty() &&
                 conteudo_da_memoria(std::move(descritores[0]), conteudo);
      } else if (trama.tipo == TipoTrama::bloco) {
        valida = com_descritor && conteudo.empty();
        if (valida) trama.descritor = std::move(descritores[0]);
      } else {
        valida = !com_descritor;
      }
      trama.conteudo = std::move(conteudo);
    }
    descritores.clear();
    // The other end gone (0 bytes, an error) or a frame this side cannot take.
    if (!valida) {
      fechar();
      return;
    }
    if (ao_receber_) ao_receber_(std::move(trama));
    // Nobody else holds the connection any more: it takes nothing more.
    if (eu.use_count() == 1) return;
    // What the frame made this side hold may stop the reading here.
    if (socket_ >= 0 && estado_leitura_ == Leitura::a_ler && deve_parar()) {
      vigiar_leitura(Leitura::parada);
      return;
    }
  }
  // A full turn's worth: more may wait. The loop's lower priorities get their turn first.
  if (socket_ >= 0 && estado_leitura_ == Leitura::a_ler) vigiar_leitura(Leitura::a_ceder);
}

}  // namespace zavel::webview
