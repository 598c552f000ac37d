"""The close handshake of the main window, with close requests sent as a window manager sends
them. The program's watchdog waits the time these cases give it (its own is 5 s) and, in tests,
writes what it decided, so that a case waits for that decision rather than for a time."""

import re
import time

from apoio import caso, verificar
from apoio_ecras import ecra, esperar_fim, esperar_relatorio

VIGIA = "ZAVEL_TESTE_VIGIA_FECHO_MS"
# A watchdog the page cannot race: it only has to be longer than nothing.
VIGIA_CURTA = 1.0
# A watchdog that the page's answer (or the case's second request) must beat: the shipped time,
# so that only a program slower than any machine loses.
VIGIA_INTEIRA = 5.0
LIMITE = 90  # seconds: what a loaded machine may take for any one event


def pronta(ctx, modo, vigia):
    e = ecra(ctx)
    p = ctx.iniciar(endereco=ctx.pagina(f"/fecho.html?relatorio=fecho&modo={modo}"),
                    ambiente={VIGIA: str(int(vigia * 1000))})
    r = esperar_relatorio(ctx, "fecho", lambda r: "pronta" in r, LIMITE)
    verificar(r is not None and r["pronta"], f"the page did not get ready: {r}")
    principal = e.principal_revelada(LIMITE)
    verificar(principal, "the main window was not revealed")
    return e, p, principal


def ouvido(ctx, depois_de=0):
    """The page's report of the first close request it heard numbered above `depois_de`."""
    r = esperar_relatorio(ctx, "fecho", lambda r: (r.get("evento") or 0) > depois_de, LIMITE)
    verificar(r is not None, f"the page never heard the close request: {ctx.relatorios.todos()}")
    return r


def decisao_da_vigia(p, pedido):
    """What the watchdog of request `pedido` decided ("agiu", "não agiu"), from the program's
    standard error; None when it said nothing in time."""
    linha = re.compile(rf"^teste: vigia do pedido de fecho {pedido}: (.*)$", re.M)
    limite = time.monotonic() + LIMITE
    while time.monotonic() < limite:
        m = linha.search(p.stderr())
        if m:
            return m.group(1)
        if p.popen.poll() is not None:
            m = linha.search(p.stderr())
            return m.group(1) if m else None
        time.sleep(0.05)
    return None


@caso
def fecho_sem_escuta_destroi_a_janela_quando_a_vigia_acaba(ctx):
    e, p, janela = pronta(ctx, "nada", VIGIA_CURTA)
    pedido = time.monotonic()
    e.pedir_fecho(janela)
    codigo = esperar_fim(p, LIMITE)
    verificar(codigo == 0, f"the program did not end after the watchdog (code {codigo})")
    # The program got the request after it was sent: its watchdog cannot have acted sooner.
    verificar(time.monotonic() - pedido >= VIGIA_CURTA, "destroyed before the watchdog's time")


@caso
def fecho_confirmado_a_tempo_fica(ctx):
    e, p, janela = pronta(ctx, "confirmar", VIGIA_INTEIRA)
    e.pedir_fecho(janela)
    r = ouvido(ctx)
    verificar(r["resposta"] is None, f"confirming was refused: {r}")
    decisao = decisao_da_vigia(p, r["evento"])
    verificar(decisao == "não agiu", f"the watchdog of a confirmed request: {decisao}")
    verificar(p.popen.poll() is None, "the window went although the request was confirmed")


@caso
def dois_pedidos_contam_do_segundo(ctx):
    e, p, janela = pronta(ctx, "ouvir", VIGIA_INTEIRA)
    e.pedir_fecho(janela)
    primeiro = ouvido(ctx)["evento"]
    segundo_enviado = time.monotonic()
    e.pedir_fecho(janela)
    segundo = ouvido(ctx, primeiro)["evento"]
    verificar(segundo == primeiro + 1, f"requests {primeiro} and {segundo}")
    decisao = decisao_da_vigia(p, primeiro)
    verificar(decisao == "não agiu", f"the first request's watchdog: {decisao}")
    verificar(esperar_fim(p, LIMITE) == 0, "the window did not go after the second request")
    verificar(time.monotonic() - segundo_enviado >= VIGIA_INTEIRA,
              "destroyed before the watchdog's time after the second request")


@caso
def com_escuta_fica_ate_a_pagina_fechar(ctx):
    e, p, janela = pronta(ctx, "escuta", VIGIA_CURTA)
    e.pedir_fecho(janela)
    r = ouvido(ctx)
    verificar(isinstance(r["evento"], int) and r["evento"] > 0, f"the event's payload: {r}")
    decisao = decisao_da_vigia(p, r["evento"])
    verificar(decisao == "não agiu", f"the watchdog of a request the page listens to: {decisao}")
    verificar(p.popen.poll() is None, "the window went although the page listens")
    # The page calls fechar_janela when it hears the second request.
    e.pedir_fecho(janela)
    verificar(esperar_fim(p, LIMITE) == 0, "fechar_janela did not destroy the window")


@caso
def escuta_registada_pela_pagina_que_sai_nao_conta(ctx):
    # The page registers its listener while the window is already on its way to the next page
    # (served 4 s late), which listens to nothing: a close request there is not heard, and the
    # watchdog closes the window.
    e = ecra(ctx)
    p = ctx.iniciar(endereco=ctx.pagina(
        "/partida.html?relatorio=partida&escuta=durante&atraso_destino=4000"),
        ambiente={VIGIA: str(int(VIGIA_CURTA * 1000))})
    chegou = esperar_relatorio(ctx, "partida", lambda r: r.get("fase") == 2, LIMITE)
    verificar(chegou is not None, f"the new page never loaded: {ctx.relatorios.todos()}")
    verificar(chegou.get("registou") == {"resposta": None},
              f"the late registration's answer: {chegou}")
    principal = e.principal_revelada(LIMITE)
    verificar(principal, "the main window was not revealed")
    e.pedir_fecho(principal)
    codigo = esperar_fim(p, LIMITE)
    verificar(codigo == 0, f"the old page's listener counted for the new page (code {codigo})")
