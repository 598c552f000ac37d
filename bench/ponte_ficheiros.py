"""Files through the bridge: lerFicheiroBinario and gravarFicheiroBinario of a 100 MB file and
analisarPdf of a 20 MB PDF, called from a real page of the program under Xvfb. Reports the
page's times, the peak resident memory of the program and of its web processes, and the same
work done by a peer in this run (Python reading, encoding, decoding and writing the file with a
flush; pdfinfo on the PDF), as ratios.

Usage: bench/ponte_ficheiros.sh [BUILD_DIR]."""

import base64
import os
import subprocess
import sys
import threading
import time
from pathlib import Path

AQUI = Path(__file__).resolve().parent
sys.path.insert(0, str(AQUI.parent / "tests" / "e2e"))

import executar  # noqa: E402
import servidor  # noqa: E402

MIB = 1024 * 1024


def fazer_pdf_grande(caminho, tamanho):
    """One page drawing one uncompressed RGB image of random bytes: a valid PDF of about
    `tamanho` bytes."""
    lado = int((tamanho / 3) ** 0.5)
    imagem = os.urandom(lado * lado * 3)
    objetos = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        b"/Resources << /XObject << /Im1 5 0 R >> >> >>",
    ]
    conteudo = b"q 595 0 0 842 0 0 cm /Im1 Do Q"
    objetos.append(b"<< /Length %d >>\nstream\n" % len(conteudo) + conteudo + b"\nendstream")
    objetos.append(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                   b"/BitsPerComponent 8 /Length %d >>\nstream\n" % (lado, lado, len(imagem))
                   + imagem + b"\nendstream")
    saida = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    posicoes = []
    for i, corpo in enumerate(objetos, start=1):
        posicoes.append(len(saida))
        saida += b"%d 0 obj\n" % i + corpo + b"\nendobj\n"
    xref = len(saida)
    saida += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objetos) + 1)
    for p in posicoes:
        saida += b"%010d 00000 n \n" % p
    saida += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objetos) + 1, xref)
    caminho.write_bytes(bytes(saida))


def descendentes(pid):
    filhos = []
    for entrada in Path("/proc").iterdir():
        if not entrada.name.isdigit():
            continue
        try:
            campos = (entrada / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(campos[1]) == pid:
            filhos.append(int(entrada.name))
    todos = list(filhos)
    for f in filhos:
        todos += descendentes(f)
    return todos


def pico_mib(pid):
    try:
        for linha in Path(f"/proc/{pid}/status").read_text().splitlines():
            if linha.startswith("VmHWM:"):
                return int(linha.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def nome(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


class PingJanela(threading.Thread):
    """The GTK main loop's pulse seen from outside: a _NET_WM_PING to the program's main
    window every 10 ms, as a window manager sends it; GTK answers from its main loop. Keeps
    the longest time between two answers while `medir` is set."""

    def __init__(self, nome_display, pid):
        super().__init__(daemon=True)
        from Xlib import X
        from janelas_x import ligar_display
        self.X = X
        self.d = ligar_display(nome_display)
        self.raiz = self.d.screen().root
        self.raiz.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.protocolos = self.d.intern_atom("WM_PROTOCOLS")
        self.ping = self.d.intern_atom("_NET_WM_PING")
        # The window is picked by its process: an X server reached by its socket's path may
        # show other programs' windows too.
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.pid = pid
        self.janela = None
        self.medir = threading.Event()
        self.parar = threading.Event()
        self.maior = 0.0
        self.respostas = 0

    def procurar_janela(self):
        for j in self.raiz.query_tree().children:
            try:
                pid = j.get_full_property(self.pid_atom, self.X.AnyPropertyType)
                if j.get_attributes().map_state == self.X.IsViewable and j.get_wm_name() == "zavel" \
                        and j.get_geometry().width > 600 and pid and pid.value[0] == self.pid:
                    return j
            except Exception:  # noqa: BLE001 - a window destroyed meanwhile
                continue
        return None

    def run(self):
        from Xlib import protocol
        while self.janela is None and not self.parar.is_set():
            self.janela = self.procurar_janela()
            time.sleep(0.05)
        ultima = None
        n = 0
        while not self.parar.is_set():
            n += 1
            evento = protocol.event.ClientMessage(
                window=self.janela, client_type=self.protocolos,
                data=(32, [self.ping, n, self.janela.id, 0, 0]))
            self.janela.send_event(evento, event_mask=0)
            self.d.flush()
            limite = time.monotonic() + 0.01
            while time.monotonic() < limite or self.d.pending_events():
                if self.d.pending_events():
                    e = self.d.next_event()
                    if e.type == self.X.ClientMessage and e.client_type == self.protocolos:
                        agora = time.monotonic()
                        if self.medir.is_set():
                            if ultima is not None:
                                self.maior = max(self.maior, agora - ultima)
                            self.respostas += 1
                            ultima = agora
                        else:
                            ultima = None
                else:
                    time.sleep(0.001)


def par_python(origem, destino):
    inicio = time.monotonic()
    texto = base64.b64encode(origem.read_bytes())
    lido = time.monotonic()
    with open(destino, "wb") as f:
        f.write(base64.b64decode(texto))
        f.flush()
        os.fsync(f.fileno())
    return lido - inicio, time.monotonic() - lido


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else AQUI.parent / "build" / "default")

    class Args:
        programa = str((build / "zavel").resolve())
        porta = 8080

    subprocess.run(["ip", "link", "set", "lo", "up"], check=False)
    relatorios = servidor.Relatorios()
    web = servidor.criar_servidor(Args.porta, relatorios)
    xvfb, display = executar.iniciar_xvfb()
    ctx = executar.Contexto(Args, display, relatorios)
    try:
        grande = ctx.pasta / "grande.bin"
        grande.write_bytes(os.urandom(100 * MIB))
        pdf = ctx.pasta / "grande.pdf"
        fazer_pdf_grande(pdf, 20 * MIB)
        par_ler, par_gravar = par_python(grande, ctx.pasta / "par.bin")
        inicio = time.monotonic()
        subprocess.run(["pdfinfo", str(pdf)], capture_output=True, check=True)
        par_analisar = time.monotonic() - inicio

        from urllib.parse import urlencode
        consulta = urlencode({"ficheiro": grande, "saida": ctx.pasta / "copia.bin", "pdf": pdf})
        p = ctx.iniciar(endereco=ctx.pagina(f"/medir_ponte.html?{consulta}"))
        pulso = PingJanela(display, p.popen.pid)
        pulso.start()
        if ctx.relatorio("inicio", segundos=60) is not None:
            pulso.medir.set()
        ctx.relatorio("fim_ficheiros", segundos=300)
        pulso.medir.clear()
        pulso.parar.set()
        r = ctx.relatorio("medicao", segundos=300)
        if r is None or not r.get("ok"):
            print(f"medição falhou: {r}")
            return 1
        processos = [p.popen.pid] + descendentes(p.popen.pid)
        picos = {f"{nome(x)} ({x})": pico_mib(x) for x in processos}
        iguais = (ctx.pasta / "copia.bin").read_bytes() == grande.read_bytes()
        print(f"ficheiro de {grande.stat().st_size / MIB:.0f} MiB, Base64 de {r['tamanho'] / MIB:.0f} MiB, cópia igual: {iguais}")
        print(f"lerFicheiroBinario:    {r['ler'] / 1000:7.2f} s   par Python {par_ler:6.2f} s   razão {r['ler'] / 1000 / par_ler:5.1f}")
        print(f"gravarFicheiroBinario: {r['gravar'] / 1000:7.2f} s   par Python {par_gravar:6.2f} s   razão {r['gravar'] / 1000 / par_gravar:5.1f}")
        print(f"analisarPdf (20 MiB):  {r['analisar'] / 1000:7.2f} s   par pdfinfo {par_analisar:5.2f} s   razão {r['analisar'] / 1000 / par_analisar:5.1f}   {r['analise']}")
        print(f"  (leitura do PDF pela ponte: {r['lerPdf'] / 1000:.2f} s)")
        print(f"maior intervalo do temporizador da página: leitura {r['intervaloLer']:.0f} ms, "
              f"gravação {r['intervaloGravar']:.0f} ms")
        print(f"maior intervalo do ciclo principal do GTK (ping à janela, {pulso.respostas} respostas) "
              f"durante a leitura e a gravação: {pulso.maior * 1000:.0f} ms")
        for processo, pico in picos.items():
            print(f"pico de memória residente {processo}: {pico:7.0f} MiB")
        return 0
    finally:
        ctx.fechar()
        web.shutdown()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
