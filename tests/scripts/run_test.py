"""scripts/run.sh as a user meets it, with stand-ins for what it calls: a copy of the checkout
whose set-up finds every package installed, whose cmake builds nothing, and whose program asks
for its start page and writes what it got. The real test server serves the pages. Runs in a
network namespace of its own (ctest starts it under `unshare -n`), so port 8080 is its own.

A case ends when run.sh has ended and every process it left (the other program that took the
port) has gone: they all hold the write end of a pipe, whose reader then sees its end."""

import json
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
from pathlib import Path

RAIZ = Path(__file__).resolve().parents[2]
PORTA = 8080
LIMITE = 120  # seconds: a generous bound for a case on a loaded machine, never a wait

SEM_ECRA = "zavel: não há ecrã (DISPLAY) onde abrir a janela"
PORTA_TOMADA_ANTES = ("zavel: a porta 8080 já está ocupada por outro programa; liberte-a ou "
                      "defina PELUN_START_URL")
PORTA_TOMADA_NA_COMPILACAO = "zavel: a porta 8080 já está ocupada (Address already in use)"

# Every stand-in command writes its name and arguments, one line each, to the calls file.
REGISTAR = """
import os, sys
with open(os.environ["TESTE_CHAMADAS"], "a") as f:
    f.write(" ".join([os.path.basename(sys.argv[0])] + sys.argv[1:]) + "\\n")
"""

# Every package is installed (a shell script: set-up asks once per package).
DPKG_QUERY = """#!/bin/sh
echo "dpkg-query $*" >>"$TESTE_CHAMADAS"
printf 'install ok installed'
"""

NPM = REGISTAR + "sys.exit(1)\n"

# `cmake --build`: with TESTE_OCUPAR_PORTA set another program takes the port meanwhile and
# answers every request with 404, as a stranger's server would.
CMAKE = REGISTAR + f"""
import socket
if "--build" in sys.argv and os.environ.get("TESTE_OCUPAR_PORTA"):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", {PORTA}))
    s.listen()
    if os.fork() == 0:
        nulo = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(nulo, fd)
        while True:
            c, _ = s.accept()
            try:
                c.recv(65536)
                c.sendall(b"HTTP/1.0 404 Not Found\\r\\nContent-Length: 0\\r\\n\\r\\n")
            except OSError:
                pass  # a caller that only looked whether the port answers
            c.close()
"""

# The program: asks for its start address and writes the address and the answer's status.
ZAVEL = REGISTAR + """
import json, urllib.error, urllib.request
endereco = os.environ.get("PELUN_START_URL", "")
try:
    estado = urllib.request.urlopen(endereco, timeout=60).status
except urllib.error.HTTPError as e:
    estado = e.code
with open(os.environ["TESTE_RELATORIO"], "w") as f:
    json.dump({"endereco": endereco, "estado": estado}, f)
"""


def escrever_programa(caminho, texto):
    caminho.parent.mkdir(parents=True, exist_ok=True)
    caminho.write_text(texto if texto.startswith("#!") else "#!/usr/bin/python3\n" + texto)
    caminho.chmod(0o755)


def montar_copia(pasta):
    """The checkout as run.sh sees it: its scripts and the test server are the real ones."""
    for relativo in ("scripts/run.sh", "scripts/setup.sh", "tests/e2e/servidor.py"):
        (pasta / relativo).parent.mkdir(parents=True, exist_ok=True)
        (pasta / relativo).symlink_to(RAIZ / relativo)
    (pasta / "tests/web").mkdir(parents=True)
    escrever_programa(pasta / "build/default/zavel", ZAVEL)
    comandos = pasta / "comandos"
    escrever_programa(comandos / "cmake", CMAKE)
    escrever_programa(comandos / "dpkg-query", DPKG_QUERY)
    escrever_programa(comandos / "npm", NPM)
    return comandos


def correr_run_sh(pasta, ambiente_extra):
    comandos = montar_copia(pasta)
    ambiente = {
        "PATH": f"{comandos}:/usr/sbin:/usr/bin:/sbin:/bin",
        "HOME": str(pasta),
        "LANG": "C.UTF-8",
        "DISPLAY": ":99",
        "TESTE_CHAMADAS": str(pasta / "chamadas.txt"),
        "TESTE_RELATORIO": str(pasta / "relatorio.json"),
    }
    for k, v in ambiente_extra.items():
        if v is None:
            ambiente.pop(k, None)
        else:
            ambiente[k] = v
    leitura, escrita = os.pipe()
    with open(pasta / "stdout.txt", "w") as saida, open(pasta / "stderr.txt", "w") as erros:
        p = subprocess.Popen(["bash", str(pasta / "scripts/run.sh")], env=ambiente,
                             stdin=subprocess.DEVNULL, stdout=saida, stderr=erros,
                             pass_fds=(escrita,), start_new_session=True)
    os.close(escrita)
    try:
        codigo = p.wait(timeout=LIMITE)
    finally:
        try:
            os.killpg(p.pid, signal.SIGTERM)  # what run.sh left behind, if anything
        except ProcessLookupError:
            pass
        p.wait()
    # Every process of the case has ended once no one holds the pipe's write end.
    while True:
        prontos, _, _ = select.select([leitura], [], [], LIMITE)
        if not prontos:
            raise AssertionError("a process of the case is still running")
        if not os.read(leitura, 4096):
            break
    os.close(leitura)
    relatorio = pasta / "relatorio.json"
    chamadas = pasta / "chamadas.txt"
    return {
        "codigo": codigo,
        "stdout": (pasta / "stdout.txt").read_text(),
        "erros": (pasta / "stderr.txt").read_text().splitlines(),
        "programa": json.loads(relatorio.read_text()) if relatorio.exists() else None,
        "chamadas": chamadas.read_text().splitlines() if chamadas.exists() else [],
    }


def porta_ocupada_pelo_teste():
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", PORTA))
    s.listen()
    return s


def verificar(condicao, texto):
    if not condicao:
        raise AssertionError(texto)


def caso_porta_livre(r):
    verificar(r["codigo"] == 0, f"exit code {r['codigo']}: {r['erros']}")
    verificar(r["programa"] == {"endereco": f"http://localhost:{PORTA}/index.html", "estado": 200},
              f"the program's start page: {r['programa']}")
    verificar(f"em http://localhost:{PORTA}/" in r["stdout"], f"no server line: {r['stdout']!r}")
    verificar(any(c.startswith("cmake --build") for c in r["chamadas"]), f"calls: {r['chamadas']}")
    verificar(not any(c.startswith("npm") for c in r["chamadas"]),
              f"running the program used npm: {r['chamadas']}")


def caso_porta_tomada_na_compilacao(r):
    verificar(r["codigo"] == 1, f"exit code {r['codigo']}, program saw {r['programa']}")
    verificar(r["programa"] is None, f"the program started: {r['programa']}")
    verificar(r["erros"] == [PORTA_TOMADA_NA_COMPILACAO], f"standard error: {r['erros']}")


def caso_recusado_antes_de_tudo(texto):
    def verificar_caso(r):
        verificar(r["codigo"] == 1, f"exit code {r['codigo']}")
        verificar(r["erros"] == [texto], f"standard error: {r['erros']}")
        verificar(r["chamadas"] == [], f"set-up or build ran: {r['chamadas']}")
    return verificar_caso


# Name, environment, whether the test holds the port from the start, the checks.
CASOS = [
    ("porta livre", {}, False, caso_porta_livre),
    ("porta tomada durante a compilação", {"TESTE_OCUPAR_PORTA": "1"}, False,
     caso_porta_tomada_na_compilacao),
    ("porta tomada antes", {}, True, caso_recusado_antes_de_tudo(PORTA_TOMADA_ANTES)),
    ("sem ecrã", {"DISPLAY": None, "WAYLAND_DISPLAY": None}, False,
     caso_recusado_antes_de_tudo(SEM_ECRA)),
]


def main():
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    falhados = 0
    for nome, ambiente, tomar_porta, verificar_caso in CASOS:
        with tempfile.TemporaryDirectory(prefix="zavel-run-") as pasta:
            tomada = porta_ocupada_pelo_teste() if tomar_porta else None
            try:
                verificar_caso(correr_run_sh(Path(pasta), ambiente))
                print(f"ok      {nome}", flush=True)
            except AssertionError as e:
                falhados += 1
                print(f"FALHOU  {nome}: {e}", flush=True)
            finally:
                if tomada:
                    tomada.close()
    return 1 if falhados else 0


if __name__ == "__main__":
    sys.exit(main())
