"""The end of the program by a signal: the loop ends as when the last window closes, running
export jobs are cancelled and leave no temporary behind, and commands still queued are dropped
while the running ones end."""

import os
import signal
import time
import urllib.parse

from apoio import caso, verificar
from casos_comandos import fazer_pdf, qpdf_limpo

PREFIXO_TEMPORARIO = ".zaveldor-tmp-"
# Enough pages that a piece takes a while to write.
PAGINAS_POR_PECA = 400


def temporarios(pasta):
    return sorted(n.name for n in pasta.iterdir() if n.name.startswith(PREFIXO_TEMPORARIO))


def escritas(pasta):
    return sorted(n.name for n in pasta.iterdir() if n.name.startswith("peca") and
                  n.name.endswith(".pdf"))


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


@caso
def sigterm_com_pecas_em_fila_acaba_quando_as_que_correm_acabam(ctx):
    # Far more written pieces than task workers: at the signal most of them are still queued.
    trabalhadores = max(4, os.cpu_count() or 1)
    pecas = 8 * trabalhadores
    pasta = ctx.pasta / "pecas"
    pasta.mkdir()
    externo = ctx.pasta / "externo.pdf"
    fazer_pdf(externo, PAGINAS_POR_PECA)
    consulta = urllib.parse.urlencode(
        {"relatorio": "pecas", "pasta": str(pasta), "pecas": pecas, "externo": str(externo)})
    p = ctx.iniciar(endereco=ctx.pagina(f"/pecas_em_fila.html?{consulta}"))
    r = ctx.relatorio("pecas", segundos=60)
    verificar(r is not None and r["ok"] and r["pedidas"] == pecas, f"the pieces were not asked: {r}")
    # The signal comes once the workers are writing: the first piece is on disk.
    limite = time.monotonic() + 120
    while not escritas(pasta) and time.monotonic() < limite and p.popen.poll() is None:
        time.sleep(0.005)
    verificar(escritas(pasta), "no piece was ever written")
    p.popen.send_signal(signal.SIGTERM)
    codigo = p.esperar_fim(90)
    verificar(codigo == 0, f"exit code after SIGTERM: {codigo}; stderr {p.stderr()[-2000:]}")
    feitas = escritas(pasta)
    verificar(len(feitas) <= 3 * trabalhadores,
              f"{len(feitas)} of {pecas} pieces written: the queued ones ran after the signal")
    # The running ones ran to their end: every file there is a whole piece.
    restos = sorted(n.name for n in pasta.iterdir() if n.name not in feitas)
    verificar(not restos, f"left behind: {restos}")
    for nome in feitas:
        verificar(qpdf_limpo(pasta / nome), f"{nome} fails qpdf --check")
