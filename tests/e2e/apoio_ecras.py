"""What the cases of the screens, the navigation policy and the close handshake share."""

import time
from pathlib import Path

from janelas_x import Ecra

NAVEGADOR_DESKTOP = """[Desktop Entry]
Type=Application
Name=Navegador de teste
Exec={programa} %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
"""


def ecra(ctx):
    e = Ecra(ctx.display)
    ctx.processos.append(_Fecho(e))
    return e


def janela_principal_revelada(ctx, segundos=60):
    """The main window's X id once the loading window has gone, or None: a case that clicks or
    types before then would reach the loading window."""
    return ecra(ctx).principal_revelada(segundos)


class _Fecho:
    """Closes the X connection with the case (the runner ends every process it holds)."""

    def __init__(self, e):
        self._e = e

    def terminar(self):
        try:
            self._e.fechar()
        except Exception:  # noqa: BLE001 - a connection the server already closed
            pass

    def stderr(self):
        return "(the case's X connection)"


def preparar_navegador(ctx):
    """The default browser of the case's XDG folders: a script that writes each address it is
    asked to open into a file, whose path is returned (empty again at each preparation)."""
    registo = ctx.pasta / "navegador.txt"
    registo.unlink(missing_ok=True)
    programa = ctx.pasta / "navegador.sh"
    programa.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{registo}'\n")
    programa.chmod(0o755)
    aplicacoes = ctx.dados / "applications"
    aplicacoes.mkdir(parents=True, exist_ok=True)
    (aplicacoes / "zavel-teste-navegador.desktop").write_text(
        NAVEGADOR_DESKTOP.format(programa=programa))
    (ctx.config / "mimeapps.list").write_text(
        "[Default Applications]\n"
        "x-scheme-handler/http=zavel-teste-navegador.desktop\n"
        "x-scheme-handler/https=zavel-teste-navegador.desktop\n")
    return registo


def abertos(registo):
    return registo.read_text().split() if registo.exists() else []


def esperar_abertos(registo, segundos=20):
    """The addresses the default browser was asked to open, once it was asked (else [])."""
    limite = time.monotonic() + segundos
    while time.monotonic() < limite:
        if abertos(registo):
            return abertos(registo)
        time.sleep(0.05)
    return []


def esperar_relatorio(ctx, nome, condicao=lambda r: True, segundos=45):
    return ctx.relatorios.esperar(lambda r: r.get("relatorio") == nome and condicao(r), segundos)


def esperar_fim(processo, segundos):
    limite = time.monotonic() + segundos
    while time.monotonic() < limite:
        if processo.popen.poll() is not None:
            return processo.popen.returncode
        time.sleep(0.05)
    return None


def ler(caminho):
    return Path(caminho).read_text("utf-8") if Path(caminho).exists() else ""
