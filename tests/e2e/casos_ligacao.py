"""The offline screen when the connection drops under a loaded page, and the reload when it
returns: GLib's real network monitor, following the default route of the runner's own network
namespace."""

import subprocess

from apoio import caso, verificar
from apoio_ecras import ecra, esperar_relatorio
from casos_ecras import botao_sem_ligacao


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
