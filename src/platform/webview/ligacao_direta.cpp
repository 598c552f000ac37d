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
// What the other side may make this side hold: a content in a memory file, and frames or
// descriptors waiting to be sent to a side that does not read (past them the connection is
// closed, and that side's requests are refused there).
constexpr std::size_t kConteudoMaximo = std::size_t{2} << 30;
constexpr std::size_t kTramasEmFila = 4096;
constexpr std::size_t kDescritoresEmFila = 256;
// Frames handed on per turn of the main loop: a side that sends without pause must not hold
// the loop (the socket's watch fires again on the next turn).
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
  auto descritor = platform::criar_memoria(trama.conteudo.size());
  if (!descritor) return false;
  if (!platform::escrever_memoria(*descritor, trama.conteudo, 0) ||
      !platform::fixar_tamanho_memoria(*descritor)) {
    close(*descritor);
    return false;
  }
  trama.descritor = *descritor;
  std::string().swap(trama.conteudo);
  return true;
}

// Only a memory file whose size is sealed (read through a read-only mapping), up to the bound;
// takes the descriptor.
bool conteudo_da_memoria(int descritor, std::string& conteudo) {
  auto memoria = platform::MemoriaPartilhada::abrir_recebida(descritor);
  if (!memoria || memoria->tamanho() > kConteudoMaximo) return false;
  try {
    conteudo.assign(memoria->vista());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Every descriptor a received packet carried, or none when its control data was cut.
std::vector<int> descritores_recebidos(msghdr& cabecalho) {
  std::vector<int> descritores;
  for (cmsghdr* c = CMSG_FIRSTHDR(&cabecalho); c != nullptr; c = CMSG_NXTHDR(&cabecalho, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < n; ++i) {
      int d = -1;
      std::memcpy(&d, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
      descritores.push_back(d);
    }
  }
  return descritores;
}

}  // namespace

void largar_trama(Trama& trama) {
  if (trama.descritor >= 0) close(std::exchange(trama.descritor, -1));
}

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
                                                    std::function<void()> ao_fechar) {
  std::shared_ptr<LigacaoDireta> ligacao(new LigacaoDireta());
  ligacao->socket_ = socket;
  ligacao->entrada_.resize(kEmLinha);
  ligacao->ao_receber_ = std::move(ao_receber);
  ligacao->ao_fechar_ = std::move(ao_fechar);
  ligacao->leitura_ =
      g_unix_fd_source_new(socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
  g_source_set_callback(ligacao->leitura_,
                        G_SOURCE_FUNC(+[](int, GIOCondition, gpointer dados) -> gboolean {
                          static_cast<LigacaoDireta*>(dados)->ler();
                          return G_SOURCE_CONTINUE;
                        }),
                        ligacao.get(), nullptr);
  g_source_attach(ligacao->leitura_, nullptr);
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
  for (Trama& t : por_enviar_) largar_trama(t);
  por_enviar_.clear();
  descritores_em_fila_ = 0;
  // Last: the handler may drop the last reference to this connection.
  if (auto aviso = std::exchange(ao_fechar_, nullptr)) aviso();
}

bool LigacaoDireta::enviar(Trama trama) {
  // Held to the end: a failed send closes the connection, whose handler may drop the last
  // outside reference.
  auto eu = shared_from_this();
  if (socket_ < 0) {
    largar_trama(trama);
    return false;
  }
  // A frame that cannot be sent whole, or one too many for a side that does not read: the
  // connection closes rather than lose one answer and go on.
  const bool em_memoria = trama.conteudo.size() > kEmLinha;
  if ((em_memoria && !conteudo_para_memoria(trama)) || por_enviar_.size() >= kTramasEmFila ||
      (trama.descritor >= 0 && descritores_em_fila_ >= kDescritoresEmFila)) {
    largar_trama(trama);
    fechar();
    return false;
  }
  if (trama.descritor >= 0) ++descritores_em_fila_;
  por_enviar_.push_back(std::move(trama));
  if (escrita_ == nullptr) escrever();
  return socket_ >= 0;
}

void LigacaoDireta::escrever() {
  while (socket_ >= 0 && !por_enviar_.empty()) {
    Trama& t = por_enviar_.front();
    // A frame that carries a descriptor and no block is a long content in a memory file.
    Cabecalho cabecalho{static_cast<char>(t.tipo),
                        static_cast<std::uint8_t>(t.descritor >= 0 && t.tipo != TipoTrama::bloco),
                        {},
                        t.numero};
    const std::string_view partes[2] = {
        {reinterpret_cast<const char*>(&cabecalho), sizeof(cabecalho)}, t.conteudo};
    if (enviar_pacote(socket_, partes, t.descritor) >= 0) {
      if (t.descritor >= 0) --descritores_em_fila_;
      largar_trama(t);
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
  for (int vez = 0; vez < kTramasPorVez && socket_ >= 0; ++vez) {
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
    // An empty packet may carry descriptors too.
    std::vector<int> descritores;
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
                 conteudo_da_memoria(std::exchange(descritores[0], -1), conteudo);
      } else if (trama.tipo == TipoTrama::bloco) {
        valida = com_descritor && conteudo.empty();
        if (valida) trama.descritor = std::exchange(descritores[0], -1);
      } else {
        valida = !com_descritor;
      }
      trama.conteudo = std::move(conteudo);
    }
    for (int d : descritores) {
      if (d >= 0) close(d);
    }
    // The other end gone (0 bytes, an error) or a frame this side cannot take.
    if (!valida) {
      largar_trama(trama);
      fechar();
      return;
    }
    if (ao_receber_) ao_receber_(std::move(trama));
    // Nobody else holds the connection any more: it takes nothing more.
    if (eu.use_count() == 1) return;
  }
}

}  // namespace zavel::webview
