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
  int descritor = -1;  // a block's memory file, owned by the frame until it is sent or taken
};

// Closes the descriptor a frame still owns.
void largar_trama(Trama& trama);

class LigacaoDireta : public std::enable_shared_from_this<LigacaoDireta> {
 public:
  using AoReceber = std::function<void(Trama)>;

  // Takes `socket` (one end of a SOCK_SEQPACKET pair) and reads it on the default main
  // context; `ao_receber` gets each frame, `ao_fechar` once, when the other end is gone or a
  // frame is malformed. Either may drop the last reference to the connection.
  static std::shared_ptr<LigacaoDireta> abrir(int socket, AoReceber ao_receber,
                                              std::function<void()> ao_fechar);
  ~LigacaoDireta();
  LigacaoDireta(const LigacaoDireta&) = delete;
  LigacaoDireta& operator=(const LigacaoDireta&) = delete;

  // Queued behind what was not sent yet and sent as soon as the socket takes it; a long
  // content travels in a memory file. False once the connection is closed (the frame's
  // descriptor is closed then); a frame that cannot be sent (no memory file for its content,
  // or too many waiting for a side that does not read) closes it.
  bool enviar(Trama trama);
  bool aberta() const { return socket_ >= 0; }
  void fechar();

 private:
  LigacaoDireta() = default;
  void ler();
  void escrever();
  void vigiar_escrita();

  int socket_ = -1;
  AoReceber ao_receber_;
  std::function<void()> ao_fechar_;
  GSource* leitura_ = nullptr;
  GSource* escrita_ = nullptr;
  std::deque<Trama> por_enviar_;
  std::size_t descritores_em_fila_ = 0;
  std::vector<char> entrada_;  // one packet's content, read in place
};

// One packet of `partes` and at most one descriptor (a copy goes), without waiting: the bytes
// sent, or -1 with errno set.
ssize_t enviar_pacote(int socket, std::span<const std::string_view> partes, int descritor);

// A connected pair for a page: [0] the program's end, [1] the web process's. False on failure.
bool criar_par_ligacao(int (&par)[2]);

}  // namespace zavel::webview
