"""The test pages on 127.0.0.1: GET serves tests/e2e/paginas (``?atraso=ms`` delays the
answer, and the moment the answer starts is kept as a report named "servido"), POST /report keeps the
JSON a page sends so that a case can wait for it."""

import json
import sys
import threading
import time
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qs, urlparse

PASTA_PAGINAS = Path(__file__).resolve().parent / "paginas"


class Relatorios:
    def __init__(self):
        self._lista = []
        self._cond = threading.Condition()

    def juntar(self, valor):
        with self._cond:
            self._lista.append(valor)
            self._cond.notify_all()

    def limpar(self):
        with self._cond:
            self._lista.clear()

    def todos(self):
        with self._cond:
            return list(self._lista)

    def esperar(self, condicao, segundos):
        """The first report for which condicao(report) holds, or None after `segundos`."""
        limite = time.monotonic() + segundos
        with self._cond:
            while True:
                for r in self._lista:
                    if condicao(r):
                        return r
                resta = limite - time.monotonic()
                if resta <= 0:
                    return None
                self._cond.wait(resta)


class _Servidor(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A page that goes (a window closed, a reload) while its answer is written is ordinary:
        # only other errors reach the log.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def criar_servidor(porta, relatorios, pasta=PASTA_PAGINAS):
    class Tratador(SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=str(pasta), **kwargs)

        def log_message(self, *args):
            pass

        def end_headers(self):
            self.send_header("Cache-Control", "no-store")
            self.send_header("Access-Control-Allow-Origin", "*")
            super().end_headers()

        def do_GET(self):
            consulta = parse_qs(urlparse(self.path).query)
            if "atraso" in consulta:
                time.sleep(int(consulta["atraso"][0]) / 1000)
                relatorios.juntar({"relatorio": "servido", "caminho": self.path,
                                   "quando": time.monotonic()})
            super().do_GET()

        def do_POST(self):
            if urlparse(self.path).path != "/report":
                self.send_error(404)
                return
            tamanho = int(self.headers.get("Content-Length", "0"))
            corpo = self.rfile.read(tamanho)
            try:
                relatorios.juntar(json.loads(corpo.decode("utf-8")))
            except ValueError:
                relatorios.juntar({"invalido": corpo.decode("utf-8", "replace")})
            self.send_response(204)
            self.end_headers()

    servidor = _Servidor(("127.0.0.1", porta), Tratador)
    servidor.daemon_threads = True
    threading.Thread(target=servidor.serve_forever, daemon=True).start()
    return servidor


if __name__ == "__main__":
    import argparse

    parser = argparse.ArgumentParser(description="Serve the test workspace")
    parser.add_argument("--porta", type=int, default=8080)
    args = parser.parse_args()
    r = Relatorios()
    try:
        criar_servidor(args.porta, r)
    except OSError as e:
        print(f"zavel: a porta {args.porta} já está ocupada ({e.strerror})", file=sys.stderr)
        sys.exit(1)
    # The one line on standard output, written once the port is ours and answered: scripts/run.sh
    # starts the program only after it (not when anything answers on the port).
    print(f"A servir {PASTA_PAGINAS} em http://localhost:{args.porta}/", flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass
