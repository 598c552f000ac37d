"""The shell's timings under Xvfb: a command's round trip from the page (1,000 invokes of a
trivial command through the framework's channel: median and 99th percentile), beside the floor
of the same trip in WebKitGTK alone (bench/piso_canal.cpp: with an isolated-world relay as ours,
and straight to the handler), in rounds that take turns so that a busy machine weighs on each
alike; zavel's start-up to the first finished load of its main page, over a few starts; and
the longest gap of zavel's main loop (bench/ponte_ficheiros.py's ping to the window) while a
page sends 20,000 trivial requests at once.

Run: bench/shell_bench.sh [BUILD_DIR]."""

import argparse
import statistics
import sys
import time
from pathlib import Path

E2E = Path(__file__).resolve().parent.parent / "tests" / "e2e"
sys.path.insert(0, str(E2E))

import executar  # noqa: E402
import servidor  # noqa: E402
from ponte_ficheiros import PingJanela  # noqa: E402


def piso(args, display, relatorios, modo):
    """The mean round trip in µs of 1,000 calls of bench/piso_canal in `modo`."""
    ctx = executar.Contexto(args, display, relatorios)
    processo = ctx.iniciar(comando=[args.piso, modo, "1000"])
    codigo = processo.esperar_fim(120)
    saida = processo.stdout().strip()
    ctx.fechar()
    if codigo != 0 or not saida.isdigit():
        raise SystemExit(f"shell_bench: piso_canal {modo} gave no figure ({codigo}, {saida!r})")
    return int(saida)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--programa", required=True)
    parser.add_argument("--anfitriao", required=True)
    parser.add_argument("--piso", required=True)
    parser.add_argument("--rondas", type=int, default=5)
    parser.add_argument("--arranques", type=int, default=5)
    args = parser.parse_args()
    args.porta = 8080
    args.programa = str(Path(args.programa).resolve())
    args.anfitriao = str(Path(args.anfitriao).resolve())
    args.piso = str(Path(args.piso).resolve())
    # The framework host with the web extension the program installs beside it.
    args.extensoes = str(Path(args.programa).parent / "extensoes-web")
    executar.subprocess.run(["ip", "link", "set", "lo", "up"], check=False)
    relatorios = servidor.Relatorios()
    web = servidor.criar_servidor(args.porta, relatorios)
    xvfb, display = executar.iniciar_xvfb()
    try:
        medias = {"ida": [], "rele": [], "direto": []}
        for ronda in range(args.rondas):
            ctx = executar.Contexto(args, display, relatorios)
            ctx.iniciar(comando=[args.anfitriao,
                                 ctx.pagina(f"/ida_volta.html?relatorio=ida{ronda}&n=1000"),
                                 args.extensoes])
            r = ctx.relatorio(f"ida{ronda}", 120)
            ctx.fechar()
            if r is None:
                raise SystemExit("shell_bench: the round-trip page never reported")
            print(f"invoke round trip ({r['n']} calls in sequence): mean "
                  f"{r['media_ms'] * 1000:.0f} µs (total / {r['n']}), median "
                  f"{r['mediana_ms'] * 1000:.0f} µs, p99 {r['p99_ms'] * 1000:.0f} µs, "
                  f"max {r['maximo_ms'] * 1000:.0f} µs")
            medias["ida"].append(r["media_ms"] * 1000)
            for modo in ("rele", "direto"):
                medias[modo].append(piso(args, display, relatorios, modo))
        ida, rele, direto = (statistics.median(medias[m]) for m in ("ida", "rele", "direto"))
        print(f"median of {args.rondas} rounds' means: invoke {ida:.0f} µs; WebKitGTK alone, "
              f"through a relay {rele:.0f} µs (invoke / that {ida / rele:.2f}), straight to the "
              f"handler {direto:.0f} µs (invoke / that {ida / direto:.2f})")

        tempos = []
        for i in range(args.arranques):
            ctx = executar.Contexto(args, display, relatorios)
            inicio = time.monotonic()
            ctx.iniciar(endereco=ctx.pagina(f"/index.html?relatorio=arranque{i}"))
            if ctx.relatorio(f"arranque{i}", 60) is None:
                raise SystemExit("shell_bench: the start page never reported")
            tempos.append(time.monotonic() - inicio)
            ctx.fechar()
        print(f"start-up to first page load ({args.arranques} starts): median "
              f"{statistics.median(tempos) * 1000:.0f} ms, min {min(tempos) * 1000:.0f} ms, "
              f"max {max(tempos) * 1000:.0f} ms")

        ctx = executar.Contexto(args, display, relatorios)
        p = ctx.iniciar(endereco=ctx.pagina("/inundacao.html?n=20000"))
        pulso = PingJanela(display, p.popen.pid)
        pulso.start()
        if ctx.relatorio("inundacao_inicio", 60) is None:
            raise SystemExit("shell_bench: the flood page never started")
        pulso.medir.set()
        r = ctx.relatorio("inundacao", 300)
        pulso.medir.clear()
        pulso.parar.set()
        ctx.fechar()
        if r is None or not r.get("ok"):
            raise SystemExit(f"shell_bench: the flood failed: {r}")
        print(f"20,000 trivial requests at once: answered in {r['ms']:.0f} ms; longest gap of "
              f"the main loop meanwhile {pulso.maior * 1000:.0f} ms ({pulso.respostas} pings)")
    finally:
        web.shutdown()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
