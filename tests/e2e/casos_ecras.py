"""The loading window, the reveal of the main window, the version on the loading page and the
offline screen."""

import json
import subprocess
import threading
import time

import servidor
from apoio import caso, verificar
from apoio_ecras import ecra, esperar_relatorio

AZUL = (0x00, 0x71, 0xE3)  # the retry button of the offline page


def cronologia(e, segundos):
    """When the loading window and the main window were first seen mapped, and when the loading
    window was last seen (monotonic seconds)."""
    visto = {}
    limite = time.monotonic() + segundos
    while time.monotonic() < limite:
        agora = time.monotonic()
        janelas = e.janelas()
        for j in janelas:
            tipo = "carregamento" if j[1] <= 600 else "principal"
            visto.setdefault(tipo, agora)
            if tipo == "carregamento":
                visto["carregamento_ultimo"] = agora
        if "principal" in visto and not e.carregamento() and agora - visto["principal"] > 0.5:
            break
        time.sleep(0.02)
    return visto


@caso
def ecra_de_carregamento_primeiro_e_principal_dois_segundos_depois(ctx):
    e = ecra(ctx)
    ctx.iniciar(endereco=ctx.pagina("/ecra.html?relatorio=rapida"))
    visto = cronologia(e, 20)
    verificar("carregamento" in visto, f"the loading window never showed: {visto}")
    verificar("principal" in visto, f"the main window never showed: {visto}")
    r = esperar_relatorio(ctx, "rapida", segundos=1)
    verificar(r is not None, "the main page never loaded")
    espera = visto["principal"] - visto["carregamento"]
    # The page loads well within the 2 s; X reports maps a little late or early.
    verificar(espera >= 1.9, f"revealed {espera:.2f} s after the loading window")
    verificar(espera < 4.5, f"revealed only {espera:.2f} s after the loading window")
    verificar(not e.carregamento(), "the loading window stayed after the reveal")


@caso
def pagina_lenta_revelada_logo_que_carrega(ctx):
    e = ecra(ctx)
    ctx.iniciar(endereco=ctx.pagina("/ecra.html?relatorio=lenta&atraso=4000"))
    visto = cronologia(e, 25)
    verificar("principal" in visto and "carregamento" in visto, f"windows: {visto}")
    espera = visto["principal"] - visto["carregamento"]
    verificar(espera >= 3.5, f"revealed {espera:.2f} s after the loading window, before the page")
    verificar(espera < 6.5, f"revealed {espera:.2f} s after the loading window: not at once")


@caso
def versoes_no_ecra_de_carregamento(ctx):
    # The test hook reports the loading page's two version texts whenever they change.
    ctx.iniciar(endereco=ctx.pagina("/ecra.html?relatorio=versao&atraso=2500"),
                ambiente={"ZAVEL_TESTE_RELATORIO_CARREGAMENTO": ctx.pagina("/report", "127.0.0.1")})
    r = esperar_relatorio(ctx, "carregamento", lambda r: r.get("velto") == "teste-2.5")
    verificar(r is not None, f"reports of the loading page: {ctx.relatorios.todos()}")
    verificar(r["zavel"] == "1.0.3", f"zavel version shown: {r}")
    inicial = esperar_relatorio(ctx, "carregamento", segundos=1)
    verificar(inicial["velto"] == "A obter versão…", f"before the report: {inicial}")


@caso
def endereco_que_recusa_ligacoes_mostra_ecra_sem_ligacao_e_tenta_de_novo(ctx):
    e = ecra(ctx)
    # Nothing listens on 8081 yet.
    p = ctx.iniciar(endereco="http://localhost:8081/ecra.html?relatorio=regresso")
    principal = e.principal_revelada(20)
    verificar(principal, "the main window was not revealed after the failure")
    botao = e.esperar(lambda: e.caixa_da_cor(principal, AZUL), 5, passo=0.2)
    verificar(botao, "no offline screen (its blue button) in the main window")
    x0, y0, x1, y1 = botao
    verificar(x1 - x0 > 60 and y1 - y0 > 30, f"the blue area is no button: {botao}")
    outro = servidor.criar_servidor(8081, ctx.relatorios)
    try:
        e.clicar(principal, (x0 + x1) // 2, (y0 + y1) // 2)
        r = esperar_relatorio(ctx, "regresso", segundos=10)
        verificar(r is not None, "the retry button did not reload the page")
        verificar(r["origem"] == "http://localhost:8081", f"reloaded: {r}")
    finally:
        outro.shutdown()
        outro.server_close()
    verificar(p.popen.poll() is None, "the program ended")


@caso
def porta_bloqueada_pelo_motor_tambem_mostra_ecra_sem_ligacao(ctx):
    e = ecra(ctx)
    # WebKit refuses port 6000 without reporting a failure.
    ctx.iniciar(endereco="http://localhost:6000/")
    principal = e.principal_revelada(20)
    verificar(principal, "the main window was not revealed")
    botao = e.esperar(lambda: e.caixa_da_cor(principal, AZUL), 5, passo=0.2)
    verificar(botao, "no offline screen for a blocked port")


def rota(acao):
    subprocess.run(["ip", "route", acao, "default", "dev", "lo"], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


@caso
def pagina_que_fica_sem_ligacao_mostra_ecra_e_volta_com_ela(ctx):
    e = ecra(ctx)
    rota("add")
    try:
        # GLib's real network monitor, which follows the default route of this namespace.
        ctx.iniciar(endereco=ctx.pagina("/ecra.html?relatorio=ligacao"),
                    ambiente={"GIO_USE_NETWORK_MONITOR": None})
        verificar(esperar_relatorio(ctx, "ligacao") is not None, "the page never loaded")
        principal = e.principal_revelada(10)
        verificar(principal, "no main window")
        verificar(e.caixa_da_cor(principal, AZUL) is None, "offline screen while online")
        ctx.relatorios.limpar()
        rota("del")
        botao = e.esperar(lambda: e.caixa_da_cor(principal, AZUL), 15, passo=0.2)
        verificar(botao, "the offline screen did not replace the page")
        rota("add")
        verificar(esperar_relatorio(ctx, "ligacao", segundos=15) is not None,
                  "the page was not reloaded when the connection returned")
    finally:
        rota("del")
