"""The loading window, the reveal of the main window, the version on the loading page and the
offline screen."""

import subprocess
import time

import servidor
from apoio import caso, verificar
from apoio_ecras import ecra, esperar_relatorio

AZUL = (0x00, 0x71, 0xE3)  # the retry button of the offline page
LIMITE = 90  # seconds: what a loaded machine may take for any one event


def botao_sem_ligacao(e, janela):
    """The box of the offline page's retry button, or None: the rows with a blue run as wide as
    the button (the logos hold only small blue squares)."""
    return e.faixa_da_cor(janela, AZUL, 120)


def cronologia(ctx, e, relatorio, segundos=90):
    """When the loading window and the main window were first seen mapped, and when the main
    page's report arrived (monotonic seconds): watched until all three were seen and the loading
    window has gone, or for `segundos` (a loaded machine may take long for any of them)."""
    visto = {}
    limite = time.monotonic() + segundos
    while time.monotonic() < limite:
        agora = time.monotonic()
        for j in e.janelas():
            visto.setdefault("carregamento" if j[1] <= 600 else "principal", agora)
        if "pagina" not in visto and any(r.get("relatorio") == relatorio
                                         for r in ctx.relatorios.todos()):
            visto["pagina"] = agora
        if len(visto) == 3 and not e.carregamento() and agora - visto["principal"] > 0.5:
            break
        time.sleep(0.02)
    return visto


def verificar_revelacao(visto):
    """Never sooner than 2 s after the loading window appeared, and promptly once both that and
    the main page's load have happened (margins for a loaded machine and X's timing)."""
    for chave in ("carregamento", "principal", "pagina"):
        verificar(chave in visto, f"never seen: {chave} ({visto})")
    espera = visto["principal"] - visto["carregamento"]
    verificar(espera >= 1.9, f"revealed {espera:.2f} s after the loading window")
    pronto = max(visto["carregamento"] + 2, visto["pagina"])
    verificar(visto["principal"] - pronto < 3.0,
              f"revealed {visto['principal'] - pronto:.2f} s after it could have been")
    return espera


@caso
def ecra_de_carregamento_primeiro_e_principal_dois_segundos_depois(ctx):
    e = ecra(ctx)
    ctx.iniciar(endereco=ctx.pagina("/ecra.html?relatorio=rapida"))
    visto = cronologia(ctx, e, "rapida")
    verificar_revelacao(visto)
    verificar(visto["carregamento"] < visto["principal"], f"the main window came first: {visto}")
    verificar(not e.carregamento(), "the loading window stayed after the reveal")


@caso
def pagina_lenta_revelada_logo_que_carrega(ctx):
    e = ecra(ctx)
    # The loading window's minimum time shortened: the reveal waits for the page alone.
    ctx.iniciar(endereco=ctx.pagina("/ecra.html?relatorio=lenta&atraso=4000"),
                ambiente={"ZAVEL_TESTE_ECRA_CARREGAMENTO_MS": "200"})
    visto = cronologia(ctx, e, "lenta")
    for chave in ("carregamento", "principal", "pagina"):
        verificar(chave in visto, f"never seen: {chave} ({visto})")
    verificar(visto["carregamento"] < visto["principal"], f"the main window came first: {visto}")
    servido = esperar_relatorio(ctx, "servido", lambda r: "relatorio=lenta" in r["caminho"], 1)
    verificar(servido is not None, "the server never answered the slow page")
    # Seen revealed only once the server had sent the page: not before it could load.
    verificar(visto["principal"] > servido["quando"],
              f"revealed {servido['quando'] - visto['principal']:.2f} s before the page was sent")
    verificar(not e.carregamento(), "the loading window stayed after the reveal")


@caso
def versoes_no_ecra_de_carregamento(ctx):
    # The test hook reports the loading page's two version texts whenever they change. The page
    # reports a version itself while an image holds its load back, so the loading window is
    # still there when the version arrives.
    ctx.iniciar(endereco=ctx.pagina("/versao.html?relatorio=versao"),
                ambiente={"ZAVEL_TESTE_RELATORIO_CARREGAMENTO": ctx.pagina("/report", "127.0.0.1")})
    r = esperar_relatorio(ctx, "carregamento", lambda r: r.get("velto") == "cedo-1.0", 45)
    verificar(r is not None, f"reports of the loading page: {ctx.relatorios.todos()}")
    verificar(r["zavel"] == "1.0.3", f"zavel version shown: {r}")
    inicial = esperar_relatorio(ctx, "carregamento", segundos=1)
    verificar(inicial["velto"] == "A obter versão…", f"before the report: {inicial}")
    resposta = esperar_relatorio(ctx, "versao", lambda r: "resposta" in r, 5)
    verificar(resposta is not None and resposta["resposta"] is None, f"command: {resposta}")


@caso
def endereco_que_recusa_ligacoes_mostra_ecra_sem_ligacao_e_tenta_de_novo(ctx):
    e = ecra(ctx)
    # Nothing listens on 8081 yet.
    p = ctx.iniciar(endereco="http://localhost:8081/ecra.html?relatorio=regresso")
    principal = e.principal_revelada(LIMITE)
    verificar(principal, "the main window was not revealed after the failure")
    botao = e.esperar(lambda: botao_sem_ligacao(e, principal), LIMITE, passo=0.2)
    verificar(botao, "no offline screen (its blue button) in the main window")
    x0, y0, x1, y1 = botao
    outro = servidor.criar_servidor(8081, ctx.relatorios)
    try:
        # A click that reaches the page before it takes input is lost: clicked again until the
        # page is back (a second reload is harmless).
        limite = time.monotonic() + LIMITE
        while True:
            e.clicar(principal, (x0 + x1) // 2, (y0 + y1) // 2)
            r = esperar_relatorio(ctx, "regresso", segundos=5)
            if r is not None or time.monotonic() > limite:
                break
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
    principal = e.principal_revelada(45)
    verificar(principal, "the main window was not revealed")
    botao = e.esperar(lambda: botao_sem_ligacao(e, principal), 20, passo=0.2)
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
        principal = e.principal_revelada(30)
        verificar(principal, "no main window")
        verificar(e.esperar(lambda: botao_sem_ligacao(e, principal) is None, 10),
                  "offline screen while online")
        ctx.relatorios.limpar()
        rota("del")
        botao = e.esperar(lambda: botao_sem_ligacao(e, principal), 30, passo=0.2)
        verificar(botao, "the offline screen did not replace the page")
        rota("add")
        verificar(esperar_relatorio(ctx, "ligacao", segundos=30) is not None,
                  "the page was not reloaded when the connection returned")
    finally:
        rota("del")
