"""The window framework alone, through its test host program."""

from pathlib import Path

from apoio import caso, verificar


@caso
def evento_emitido_de_um_fio_chega_a_pagina(ctx):
    ctx.iniciar(comando=[ctx.args.anfitriao, ctx.pagina("/evento.html?relatorio=evento")])
    r = ctx.relatorio("evento")
    verificar(r is not None, "no event report")
    verificar(r.get("recebido") is True and r.get("payload") == "olá", f"report: {r}")


@caso
def bytes_cruzam_em_blocos_quando_ha_extensao(ctx):
    extensoes = Path(ctx.args.anfitriao).parent.parent.parent / "extensoes-web"
    for nome, extra, blocos in (("blocos_com", [str(extensoes)], ["base64"]), ("blocos_sem", [], [])):
        ctx.iniciar(comando=[ctx.args.anfitriao, ctx.pagina(f"/blocos.html?relatorio={nome}"), *extra])
        r = ctx.relatorio(nome)
        verificar(r is not None, f"{nome}: no report")
        verificar(r["valido"] == {"bytes": blocos, "textos": [] if blocos else ["base64"]},
                  f"{nome}: valid Base64: {r}")
        # Only the named argument is handed over as bytes; a block under another name, or a
        # text the engine reads more loosely than the program, arrives as the page's text.
        verificar(r["outraChave"] == {"bytes": [], "textos": ["outro"]}, f"{nome}: other key: {r}")
        verificar(r["espacos"] == {"bytes": [], "textos": ["base64"]}, f"{nome}: spaces: {r}")
        verificar(r["ecoIgual"] is True, f"{nome}: echo of a long text: {r}")
        for n in (10, 65536, 3 * 1024 * 1024 + 1):
            verificar(r[f"dar{n}"] is True, f"{nome}: answer of {n} bytes: {r}")
        ctx.processos[-1].terminar()


@caso
def evento_logo_atras_da_escuta_chega_pela_ordem(ctx):
    # The answers to the listen and to the request, and the event between them, read in one go:
    # the page sees them as it does when each comes by WebKit's messages.
    extensoes = Path(ctx.args.anfitriao).parent.parent.parent / "extensoes-web"
    vistos = {}
    for nome, extra in (("rajada_sem", []), ("rajada_com", [str(extensoes)])):
        ctx.iniciar(comando=[ctx.args.anfitriao, ctx.pagina(f"/evento_em_rajada.html?relatorio={nome}"), *extra])
        r = ctx.relatorio(nome)
        verificar(r is not None and "erro" not in r, f"{nome}: report: {r}")
        verificar("evento:rajada" in r["vistos"], f"{nome}: the event was lost: {r}")
        vistos[nome] = r["vistos"]
        ctx.processos[-1].terminar()
    verificar(vistos["rajada_com"] == vistos["rajada_sem"], f"order differs: {vistos}")


@caso
def respostas_a_uma_pagina_ocupada_chegam_todas(ctx):
    # Many answers of bytes at once to a page whose script is busy meanwhile (it reads none of
    # them for a while), and large answers at once, more than the web process keeps untaken:
    # every one reaches the page whole.
    extensoes = Path(ctx.args.anfitriao).parent.parent.parent / "extensoes-web"
    for nome, n, tamanho, ocupado in (("ocupada", 600, 65536, 6000),
                                      ("grandes", 12, 16 * 1024 * 1024, 0)):
        consulta = f"relatorio={nome}&n={n}&tamanho={tamanho}&ocupado={ocupado}"
        ctx.iniciar(comando=[ctx.args.anfitriao, ctx.pagina(f"/leituras_em_carga.html?{consulta}"),
                             str(extensoes)])
        r = ctx.relatorio(nome, 180)
        verificar(r is not None and "erro" not in r, f"{nome}: report: {r}")
        verificar(r["certas"] == n and r["erros"] == {}, f"{nome}: {r}")
        ctx.processos[-1].terminar()
