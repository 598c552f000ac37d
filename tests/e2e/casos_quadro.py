"""The window framework alone, through its test host program."""

from apoio import caso, verificar


@caso
def evento_emitido_de_um_fio_chega_a_pagina(ctx):
    ctx.iniciar(comando=[ctx.args.anfitriao, ctx.pagina("/evento.html?relatorio=evento")])
    r = ctx.relatorio("evento")
    verificar(r is not None, "no event report")
    verificar(r.get("recebido") is True and r.get("payload") == "olá", f"report: {r}")
