"""The close handshake of the main window, with close requests sent as a window manager sends
them."""

import time

from apoio import caso, verificar
from apoio_ecras import ecra, esperar_fim, esperar_relatorio


def pronta(ctx, modo):
    e = ecra(ctx)
    p = ctx.iniciar(endereco=ctx.pagina(f"/fecho.html?relatorio=fecho&modo={modo}"))
    r = esperar_relatorio(ctx, "fecho", lambda r: "pronta" in r)
    verificar(r is not None and r["pronta"], f"the page did not get ready: {r}")
    principal = e.principal_revelada(30)
    verificar(principal, "the main window was not revealed")
    return e, p, principal


@caso
def fecho_sem_escuta_destroi_a_janela_cinco_segundos_depois(ctx):
    e, p, janela = pronta(ctx, "nada")
    inicio = time.monotonic()
    e.pedir_fecho(janela)
    time.sleep(4.0)
    verificar(p.popen.poll() is None, "the window went before the watchdog's 5 s")
    codigo = esperar_fim(p, 6)
    verificar(codigo == 0, f"the program did not end after the watchdog (code {codigo})")
    verificar(time.monotonic() - inicio >= 4.9, "destroyed too early")


@caso
def fecho_confirmado_a_tempo_fica(ctx):
    e, p, janela = pronta(ctx, "confirmar")
    e.pedir_fecho(janela)
    r = esperar_relatorio(ctx, "fecho", lambda r: "evento" in r, segundos=15)
    verificar(r is not None, "the page never heard the close request")
    verificar(r["resposta"] is None, f"confirming was refused: {r}")
    time.sleep(7)
    verificar(p.popen.poll() is None, "the window went although the request was confirmed")


@caso
def dois_pedidos_tres_segundos_depois_contam_do_segundo(ctx):
    e, p, janela = pronta(ctx, "nada")
    e.pedir_fecho(janela)
    time.sleep(3)
    segundo = time.monotonic()
    e.pedir_fecho(janela)
    time.sleep(3.5)  # 6.5 s after the first request: its watchdog gave up
    verificar(p.popen.poll() is None, "the first request's watchdog closed the window")
    verificar(esperar_fim(p, 5) == 0, "the window did not go after the second request")
    verificar(time.monotonic() - segundo >= 4.9, "destroyed before 5 s after the second request")


@caso
def com_escuta_fica_ate_a_pagina_fechar(ctx):
    e, p, janela = pronta(ctx, "escuta")
    e.pedir_fecho(janela)
    r = esperar_relatorio(ctx, "fecho", lambda r: "evento" in r, segundos=15)
    verificar(r is not None and isinstance(r["evento"], int) and r["evento"] > 0, f"the event's payload: {r}")
    time.sleep(6.5)
    verificar(p.popen.poll() is None, "the window went although the page listens")
    # The page calls fechar_janela 8 s after the request.
    verificar(esperar_fim(p, 5) == 0, "fechar_janela did not destroy the window")


@caso
def escuta_registada_pela_pagina_que_sai_nao_conta(ctx):
    # The page registers its listener while the window is already on its way to the next page
    # (served 4 s late), which listens to nothing: a close request there is not heard.
    e = ecra(ctx)
    p = ctx.iniciar(endereco=ctx.pagina(
        "/partida.html?relatorio=partida&escuta=durante&atraso_destino=4000"))
    chegou = esperar_relatorio(ctx, "partida", lambda r: r.get("fase") == 2)
    verificar(chegou is not None, f"the new page never loaded: {ctx.relatorios.todos()}")
    verificar(chegou.get("registou") == {"resposta": None},
              f"the late registration's answer: {chegou}")
    principal = e.principal_revelada(30)
    verificar(principal, "the main window was not revealed")
    e.pedir_fecho(principal)
    codigo = esperar_fim(p, 15)
    verificar(codigo == 0, f"the old page's listener counted for the new page (code {codigo})")
