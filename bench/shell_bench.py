"""The shell's timings under Xvfb: a command's round trip from the page (1,000 invokes of a
trivial command through the framework's channel: median and 99th percentile) and zavel's
start-up to the first finished load of its main page, over a few starts.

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--programa", required=True)
    parser.add_argument("--anfitriao", required=True)
    parser.add_argument("--arranques", type=int, default=5)
    args = parser.parse_args()
    args.porta = 8080
    args.programa = str(Path(args.programa).resolve())
    args.anfitriao = str(Path(args.anfitriao).resolve())
    executar.subprocess.run(["ip", "link", "set", "lo", "up"], check=False)
    relatorios = servidor.Relatorios()
    web = servidor.criar_servidor(args.porta, relatorios)
    xvfb, display = executar.iniciar_xvfb()
    try:
        ctx = executar.Contexto(args, display, relatorios)
        ctx.iniciar(comando=[args.anfitriao, ctx.pagina("/ida_volta.html?relatorio=ida&n=1000")])
        r = ctx.relatorio("ida", 120)
        ctx.fechar()
        if r is None:
            raise SystemExit("shell_bench: the round-trip page never reported")
        print(f"invoke round trip ({r['n']} calls in sequence): mean {r['media_ms'] * 1000:.0f} µs "
              f"(total / {r['n']}), median {r['mediana_ms'] * 1000:.0f} µs, "
              f"p99 {r['p99_ms'] * 1000:.0f} µs, max {r['maximo_ms'] * 1000:.0f} µs")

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
    finally:
        web.shutdown()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
