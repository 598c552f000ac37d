"""The main window's navigation policy: the authorised domain stays, other web addresses go to
the default browser (a test program of the case's XDG folders), everything else is refused."""

import time
from urllib.parse import quote

import servidor
from apoio import caso, verificar
from apoio_ecras import (abertos, ecra, esperar_abertos, esperar_fim, esperar_relatorio,
                         preparar_navegador)

BLOQUEADA = "Navegação bloqueada fora do domínio autorizado: "
NOVA_JANELA = "Abertura de nova janela bloqueada: "


LIMITE = 90  # seconds: what a loaded machine may take for any one event


def tentar(ctx, ir, como="location", clicar=False, fica=True):
    """Starts the program on localhost on a page that tries to go to `ir`; gives the program,
    the browser's record and whether the page stayed (its report 2 s after the attempt)."""
    registo = preparar_navegador(ctx)
    e = ecra(ctx)
    p = ctx.iniciar(endereco=ctx.pagina(f"/politica.html?relatorio=politica&como={como}&ir=" +
                                        quote(ir, safe="")))
    verificar(esperar_relatorio(ctx, "politica", lambda r: r.get("pronta"), LIMITE) is not None,
              "the policy page never loaded")
    if clicar:
        principal = e.principal_revelada(LIMITE)
        verificar(principal, "the main window was not revealed")
        # A click that reaches the window before its page takes input is lost: clicked again
        # until the page reports it (the page acts on the first click only).
        limite = time.monotonic() + LIMITE
        while True:
            e.clicar(principal, 300, 300)
            if esperar_relatorio(ctx, "politica", lambda r: r.get("clicado"), 3) is not None:
                break
            verificar(time.monotonic() < limite, "the page never got the click")
    ficou = fica and esperar_relatorio(ctx, "politica", lambda r: r.get("ficou"), LIMITE)
    return p, registo, ficou


@caso
def mesmo_anfitriao_noutra_porta_e_caminho_e_permitido(ctx):
    outro = servidor.criar_servidor(8081, ctx.relatorios)
    try:
        p, registo, _ = tentar(ctx, "http://localhost:8081/ecra.html?relatorio=chegou", fica=False)
        r = esperar_relatorio(ctx, "chegou", segundos=LIMITE)
        verificar(r is not None, "the main window did not go to the other port")
        verificar(not abertos(registo), f"the browser was opened: {abertos(registo)}")
        verificar(BLOQUEADA not in p.stderr(), p.stderr())
    finally:
        outro.shutdown()
        outro.server_close()


@caso
def outro_anfitriao_vai_para_o_navegador(ctx):
    alvo = "http://127.0.0.1:8080/ecra.html?relatorio=fugiu"
    p, registo, ficou = tentar(ctx, alvo)
    verificar(ficou is not None, "the main window left the page")
    verificar(esperar_abertos(registo, LIMITE) == [alvo], f"browser asked for: {abertos(registo)}")
    verificar(esperar_relatorio(ctx, "fugiu", segundos=0.5) is None, "the foreign page ran")


@caso
def subdominio_vai_para_o_navegador(ctx):
    alvo = "http://sub.localhost:8080/ecra.html?relatorio=fugiu"
    p, registo, ficou = tentar(ctx, alvo)
    verificar(ficou is not None, "the main window left the page")
    verificar(esperar_abertos(registo, LIMITE) == [alvo], f"browser asked for: {abertos(registo)}")


@caso
def credenciais_sao_recusadas_sem_navegador(ctx):
    alvo = "http://utilizador:segredo@127.0.0.1:8080/ecra.html"
    p, registo, ficou = tentar(ctx, alvo)
    verificar(ficou is not None, "the main window left the page")
    verificar(not abertos(registo), f"the browser was opened: {abertos(registo)}")
    verificar(BLOQUEADA + alvo in p.stderr(), f"standard error: {p.stderr()}")


@caso
def outros_esquemas_sao_recusados(ctx):
    # WebKit itself keeps a web page from opening a file: address, before asking us.
    for alvo, linha in (("mailto:alguem@example.org", True), ("file:///etc/hostname", False),
                        ("data:text/html,<p>dados</p>", True), ("about:blank", True)):
        ctx.relatorios.limpar()
        p, registo, ficou = tentar(ctx, alvo)
        verificar(ficou is not None, f"the main window left the page for {alvo}")
        verificar(not abertos(registo), f"the browser was opened for {alvo}")
        verificar(not linha or BLOQUEADA + alvo in p.stderr(),
                  f"no refusal line for {alvo}: {p.stderr()}")
        p.terminar()


@caso
def window_open_nunca_abre_janela(ctx):
    alvo = "http://localhost:8080/ecra.html?relatorio=janela"
    p, registo, ficou = tentar(ctx, alvo, como="abrir", clicar=True)
    verificar(ficou is not None, "the main window left the page")
    # window.open answers the page only after the program refused the window (or made one).
    r = esperar_relatorio(ctx, "politica", lambda r: "aberta" in r, LIMITE)
    verificar(r is not None and r["aberta"] is False, f"window.open gave a window: {r}")
    verificar(esperar_relatorio(ctx, "janela", segundos=0.5) is None, "a new window loaded")
    verificar(NOVA_JANELA + alvo in p.stderr(), f"standard error: {p.stderr()}")
    verificar(not abertos(registo), f"the browser was opened: {abertos(registo)}")


@caso
def alvo_blank_de_outro_anfitriao_vai_para_o_navegador(ctx):
    alvo = "http://127.0.0.1:8080/ecra.html"
    p, registo, ficou = tentar(ctx, alvo, como="blank", clicar=True)
    verificar(ficou is not None, "the main window left the page")
    verificar(esperar_abertos(registo, LIMITE) in ([alvo + "?"], [alvo]),
              f"browser asked for: {abertos(registo)}")


@caso
def estrangeiro_inalcancavel_vai_para_o_navegador_e_a_pagina_fica(ctx):
    # A name that does not resolve, a refused connection, a TLS handshake with a plain server.
    for alvo in ("http://nao-existe.invalid/pagina", "http://127.0.0.1:8099/pagina",
                 "https://127.0.0.1:8080/ecra.html"):
        ctx.relatorios.limpar()
        p, registo, ficou = tentar(ctx, alvo)
        verificar(ficou is not None, f"the page did not stay for {alvo}: {p.stderr()}")
        verificar(ficou["endereco"].startswith("http://localhost:8080/politica.html"),
                  f"the window shows {ficou['endereco']} for {alvo}")
        verificar(esperar_abertos(registo, LIMITE) == [alvo],
                  f"browser asked for: {abertos(registo)}")
        verificar(BLOQUEADA not in p.stderr(), p.stderr())
        p.terminar()


@caso
def quadros_que_carregam_durante_a_navegacao_nao_a_confundem(ctx):
    # The page leaves for another page of the domain while iframes keep starting: the new page
    # stays (no refusal line, no way back) and is a new page for the close handshake (the old
    # page's listener is gone, so a close request with none goes after the watchdog).
    e = ecra(ctx)
    falhas = []
    for quadro in ("blank", "srcdoc", "outro"):
        ctx.relatorios.limpar()
        p = ctx.iniciar(endereco=ctx.pagina(
            f"/partida.html?relatorio=partida&quadro={quadro}&escuta=antes"),
            ambiente={"ZAVEL_TESTE_VIGIA_FECHO_MS": "1000"})
        chegou = esperar_relatorio(ctx, "partida", lambda r: r.get("fase") == 2, LIMITE)
        principal = e.principal_revelada(LIMITE)
        if chegou is None or not principal:
            falhas.append(f"{quadro}: the new page never showed ({ctx.relatorios.todos()})")
            p.terminar()
            continue
        e.pedir_fecho(principal)
        codigo = esperar_fim(p, LIMITE)
        if codigo != 0:
            falhas.append(f"{quadro}: the close request was taken as heard (code {codigo})")
        if BLOQUEADA in p.stderr():
            falhas.append(f"{quadro}: {p.stderr().strip()}")
        if esperar_relatorio(ctx, "partida", lambda r: r.get("voltou"), segundos=0):
            falhas.append(f"{quadro}: the window went back to the page it left")
        p.terminar()
    verificar(not falhas, "; ".join(falhas))
