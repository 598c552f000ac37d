"""The end of the program by a signal: the loop ends as when the last window closes, and running
export jobs are cancelled and leave no temporary behind."""

import signal
import time
import urllib.parse

from apoio import caso, verificar
from casos_comandos import fazer_pdf

PREFIXO_TEMPORARIO = ".zaveldor-tmp-"


def temporarios(pasta):
    return sorted(n.name for n in pasta.iterdir() if n.name.startswith(PREFIXO_TEMPORARIO))


def terminar_durante_exportacao(ctx, sinal):
    pasta = ctx.pasta / "exportacao"
    pasta.mkdir()
    fazer_pdf(pasta / "base.pdf", 1500)
    consulta = urllib.parse.urlencode(
        {"relatorio": "longa", "pasta": str(pasta), "paginas": 1500, "manifestos": 40})
    p = ctx.iniciar(endereco=ctx.pagina(f"/exportacao_longa.html?{consulta}"))
    r = ctx.relatorio("longa", segundos=60)
    verificar(r is not None and r["ok"], f"the batch did not start: {r}")
    # The signal comes while a save is writing its temporary.
    limite = time.monotonic() + 120
    while not temporarios(pasta) and time.monotonic() < limite and p.popen.poll() is None:
        time.sleep(0.005)
    verificar(temporarios(pasta), "no export temporary was ever seen")
    p.popen.send_signal(sinal)
    codigo = p.esperar_fim(60)
    verificar(codigo == 0, f"exit code after {sinal.name}: {codigo}; stderr {p.stderr()[-2000:]}")
    verificar(not temporarios(pasta), f"left behind: {temporarios(pasta)}")


@caso
def sigterm_durante_uma_exportacao_cancela_a_e_nao_deixa_temporarios(ctx):
    terminar_durante_exportacao(ctx, signal.SIGTERM)


@caso
def sigint_durante_uma_exportacao_cancela_a_e_nao_deixa_temporarios(ctx):
    terminar_durante_exportacao(ctx, signal.SIGINT)
