#pragma once

// A connection of our own between the program and a page's web process: one socket pair per
// page, handed to the web process when its extension asks. Requests, answers, events and blocks
// of bytes travel on it in the order they were sent, one frame per packet, read on each side's
// main loop: a round trip costs two wake-ups instead of WebKit's four thread hops. GLib and
// POSIX only: the program and the web extension both build it.

#include <glib.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ficheiro_aberto.hpp"

namespace zavel::webview {

// The web extension's message asking for its page's connection; the reply carries the
// connection's descriptor.
inline constexpr char MENSAGEM_LIGACAO[] = "zavel-ligacao";

enum class TipoTrama : char {
  pedido = 'p',          // page -> program: the relay's request text; numero: its id
  bloco = 'b',           // either way: a block of bytes; numero: its number, descritor: its file
  texto = 't',           // program -> page: a text answer to request `numero`
  json = 'j',            // program -> page: any other answer, as JSON
  erro = 'e',            // program -> page: the request was refused, with this text
  bloco_resposta = 'r',  // program -> page: the answer is a block; conteudo "número tamanho"
  evento = 'v',          // program -> page: an event, as the relay hands it to the page
};

struct Trama {
  TipoTrama tipo = TipoTrama::pedido;
  std::uint64_t numero = 0;
  std::string conteudo;
  platform::FicheiroAberto descritor;  // a block's memory file, until it is sent or taken
};

// Flow control: this side stops reading the other while it holds too much for it, and reads
// again once that drains; nothing is dropped and the connection stays open.
struct FluxoLigacao {
  // Also while the frames waiting to be sent pass their bounds (the program's side: a page
  // that does not read must not make it hold without end). Off on the side whose reading is
  // what lets the other side's queue drain.
  bool parar_com_fila = false;
  // And while this says no (what the owner holds for the other side); call `retomar` when
  // it may have changed.
  std::function<bool()> pode_ler;
};

class LigacaoDireta : public std::enable_shared_from_this<LigacaoDireta> {
 public:
  using AoReceber = std::function<void(Trama)>;

  using Fluxo = FluxoLigacao;

  // Takes `socket` (one end of a SOCK_SEQPACKET pair) and reads it on the default main
  // context; `ao_receber` gets each frame, `ao_fechar` once, when the other end is gone or a
  // frame is malformed. Either may drop the last reference to the connection.
  static std::shared_ptr<LigacaoDireta> abrir(int socket, AoReceber ao_receber,
                                              std::function<void()> ao_fechar, Fluxo fluxo = {});
  ~LigacaoDireta();
  LigacaoDireta(const LigacaoDireta&) = delete;
  LigacaoDireta& operator=(const LigacaoDireta&) = delete;

  // Queued behind what was not sent yet and sent as soon as the socket takes it, however
  // many wait (flow control bounds them); a long content travels in a memory file. False
  // once the connection is closed; a content that cannot be put in a memory file closes it.
  bool enviar(Trama trama);
  bool aberta() const { return socket_ >= 0; }
  void fechar();

  // Reads again if nothing holds it back any more.
  void retomar();
  // Whether the other side is being read now (not held back by flow control).
  bool a_ler() const { return estado_leitura_ != Leitura::parada; }
  struct Fila {
    std::size_t tramas = 0;
    std::size_t descritores = 0;
    std::size_t bytes = 0;
  };
  const Fila& fila() const { return fila_; }
  // Past this, an event is better sent another way: the queue is the answers' (Fluxo bounds
  // the answers the other side can make this side owe; events are not bounded that way).
  bool fila_cheia() const;

 private:
  enum class Leitura { a_ler, parada, a_ceder };
  LigacaoDireta() = default;
  void ler();
  void escrever();
  void vigiar_escrita();
  bool deve_parar() const;
  void vigiar_leitura(Leitura estado);

  int socket_ = -1;
  AoReceber ao_receber_;
  std::function<void()> ao_fechar_;
  Fluxo fluxo_;
  Leitura estado_leitura_ = Leitura::a_ler;
  GSource* leitura_ = nullptr;
  GSource* escrita_ = nullptr;
  struct EmFila {
    Trama trama;
    std::size_t bytes;  // its content's size, also when it went into a memory file
  };
  std::deque<EmFila> por_enviar_;
  Fila fila_;
  std::vector<char> entrada_;  // one packet's content, read in place
};

// One packet of `partes` and at most one descriptor (a copy goes), without waiting: the bytes
// sent, or -1 with errno set.
ssize_t enviar_pacote(int socket, std::span<const std::string_view> partes, int descritor);

// A connected pair for a page: [0] the program's end, [1] the web process's. False on failure.
bool criar_par_ligacao(int (&par)[2]);

}  // namespace zavel::webview
