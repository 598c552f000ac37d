"""End-to-end runner: the real program under its own Xvfb, with the test pages served on
127.0.0.1:8080 inside a network namespace of its own (so that runs never share a port).

Usage: e2e.sh BUILD_DIR [name filter]. Cases live in casos_*.py (see README.md)."""

import argparse
import importlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

AQUI = Path(__file__).resolve().parent
sys.path.insert(0, str(AQUI))

import servidor  # noqa: E402
from apoio import CASOS, Falha  # noqa: E402
from janelas_x import Ecra  # noqa: E402

LIMITE_ECRA_VAZIO = 90  # seconds for the X server to remove an ended case's windows


class Processo:
    def __init__(self, popen, saida, erros):
        self.popen = popen
        self._saida = saida
        self._erros = erros

    def esperar_fim(self, segundos):
        try:
            return self.popen.wait(timeout=segundos)
        except subprocess.TimeoutExpired:
            return None

    def terminar(self):
        if self.popen.poll() is None:
            self.popen.send_signal(signal.SIGTERM)
            try:
                self.popen.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()

    def stderr(self):
        self._erros.flush()
        return Path(self._erros.name).read_text("utf-8", "replace")

    def stdout(self):
        self._saida.flush()
        return Path(self._saida.name).read_text("utf-8", "replace")


class Contexto:
    """What a case gets: fresh XDG folders, the reports, and the program to start."""

    def __init__(self, args, display, relatorios):
        self.args = args
        self.display = display
        self.relatorios = relatorios
        self.pasta = Path(tempfile.mkdtemp(prefix="zavel-e2e-"))
        self.casa = self.pasta / "casa"
        self.config = self.casa / ".config"
        self.dados = self.casa / ".local/share"
        self.cache = self.casa / ".cache"
        self.runtime = self.pasta / "runtime"
        self.tmp = self.pasta / "tmp"
        for p in (self.config, self.dados, self.cache, self.tmp):
            p.mkdir(parents=True)
        self.runtime.mkdir(mode=0o700)
        self.processos = []
        relatorios.limpar()

    def ambiente(self, extra=None):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.casa),
            "XDG_CONFIG_HOME": str(self.config),
            "XDG_DATA_HOME": str(self.dados),
            "XDG_CACHE_HOME": str(self.cache),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "TMPDIR": str(self.tmp),
            "DISPLAY": self.display,
            "GSETTINGS_BACKEND": "memory",
            "GIO_USE_NETWORK_MONITOR": "base",
            "WEBKIT_DISABLE_DMABUF_RENDERER": "1",
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
        }
        for k, v in (extra or {}).items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        return env

    def iniciar(self, programa=None, ambiente=None, endereco=None, comando=None):
        """Starts the program (zavel unless told); `endereco` sets PELUN_START_URL."""
        extra = dict(ambiente or {})
        if endereco is not None:
            extra["PELUN_START_URL"] = endereco
        n = len(self.processos)
        saida = open(self.pasta / f"stdout-{n}.txt", "w+")
        erros = open(self.pasta / f"stderr-{n}.txt", "w+")
        linha = comando or [programa or self.args.programa]
        popen = subprocess.Popen(linha, env=self.ambiente(extra), stdout=saida, stderr=erros,
                                 stdin=subprocess.DEVNULL, cwd=str(self.pasta))
        p = Processo(popen, saida, erros)
        self.processos.append(p)
        return p

    def relatorio(self, nome, segundos=45):
        return self.relatorios.esperar(lambda r: r.get("relatorio") == nome, segundos)

    def janelas_visiveis(self):
        """Names of the mapped top-level windows of the display."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                           env={"DISPLAY": self.display, "PATH": os.environ["PATH"]},
                           capture_output=True, text=True)
        return [l for l in r.stdout.split() if l]

    def pagina(self, caminho, host="localhost"):
        return f"http://{host}:{self.args.porta}{caminho}"

    def fechar(self):
        for p in self.processos:
            p.terminar()
        shutil.rmtree(self.pasta, ignore_errors=True)
        # A loaded X server removes the windows of a program that ended in its own time: the
        # next case would take them for its own (a close request sent to a window whose owner
        # is gone, pixels of a window that vanishes). Wait until none is left.
        e = Ecra(self.display)
        try:
            if not e.esperar(lambda: not e.mapeadas(), LIMITE_ECRA_VAZIO, passo=0.05):
                print(f"e2e: windows still mapped after the case: {e.mapeadas()}", flush=True)
        finally:
            e.fechar()


def iniciar_xvfb():
    leitura, escrita = os.pipe()
    xvfb = subprocess.Popen(
        # -noreset: a server that resets whenever its last client leaves drops the
        # connections that arrive meanwhile (between two cases).
        ["Xvfb", "-displayfd", str(escrita), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(escrita,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(escrita)
    numero = b""
    while not numero.endswith(b"\n"):
        bloco = os.read(leitura, 16)
        if not bloco:
            break
        numero += bloco
    os.close(leitura)
    if not numero.strip():
        xvfb.kill()
        raise SystemExit("e2e: Xvfb did not start")
    return xvfb, ":" + numero.decode().strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--programa", required=True)
    parser.add_argument("--anfitriao", required=True, help="the framework's test host program")
    parser.add_argument("--porta", type=int, default=8080)
    parser.add_argument("--excluir", default="",
                        help="leave out the cases whose name holds one of these (comma-separated)")
    parser.add_argument("filtro", nargs="?", default="")
    args = parser.parse_args()
    args.programa = str(Path(args.programa).resolve())
    args.anfitriao = str(Path(args.anfitriao).resolve())

    subprocess.run(["ip", "link", "set", "lo", "up"], check=False)
    for modulo in sorted(AQUI.glob("casos_*.py")):
        importlib.import_module(modulo.stem)

    relatorios = servidor.Relatorios()
    web = servidor.criar_servidor(args.porta, relatorios)
    xvfb, display = iniciar_xvfb()
    passados = falhados = 0
    try:
        for funcao in CASOS:
            nome = f"{funcao.__module__}.{funcao.__name__}"
            if args.filtro and args.filtro not in nome:
                continue
            if any(parte and parte in nome for parte in args.excluir.split(",")):
                continue
            # A case that fails is tried once more: under a loaded machine a window can paint
            # or a page can load later than any fixed margin; a real fault fails twice.
            for tentativa in (1, 2):
                ctx = Contexto(args, display, relatorios)
                inicio = time.monotonic()
                try:
                    funcao(ctx)
                    passados += 1
                    print(f"ok      {nome} ({time.monotonic() - inicio:.1f} s)", flush=True)
                    break
                except Exception as e:  # noqa: BLE001 - every failure is reported the same way
                    detalhe = str(e) if isinstance(e, Falha) else traceback.format_exc()
                    final = tentativa == 2
                    print(f"{'FALHOU ' if final else 'repete '} {nome}: {detalhe}", flush=True)
                    for i, p in enumerate(ctx.processos):
                        popen = getattr(p, "popen", None)
                        codigo = f" (exit code {popen.poll()})" if popen else ""
                        print(f"  stderr[{i}]{codigo}: {p.stderr()[-2000:]}", flush=True)
                    falhados += final
                finally:
                    ctx.fechar()
    finally:
        web.shutdown()
        xvfb.terminate()
        xvfb.wait()
    print(f"e2e: {passados} passed, {falhados} failed", flush=True)
    return 1 if falhados or not passados else 0


if __name__ == "__main__":
    sys.exit(main())
