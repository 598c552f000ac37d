"""Start-up of zavel and the command channel's permission check."""

import json

from apoio import caso, verificar

TEXTO_RECUSADO = "command alterar_url_destino not allowed for this window and origin"
TEXTO_HTTP = "O URL tem de usar HTTP ou HTTPS e não pode conter credenciais"


@caso
def arranque_mostra_pagina_de_pelun_start_url(ctx):
    p = ctx.iniciar(endereco=ctx.pagina("/index.html?relatorio=inicio"))
    r = ctx.relatorio("inicio")
    verificar(r is not None, "the start page never reported")
    verificar(r["versao"] == "1.0.3", f"version script: {r}")
    verificar(r["api"] is True, f"no page API: {r}")
    verificar(p.popen.poll() is None, "the program ended")


@caso
def comando_da_janela_principal_e_respondido(ctx):
    ctx.iniciar(endereco=ctx.pagina("/comando.html?relatorio=comando"))
    r = ctx.relatorio("comando")
    verificar(r is not None, "no report")
    verificar(r["api"] and not r["ok"], f"expected the command's own refusal: {r}")
    verificar(r["erro"] == TEXTO_HTTP, f"answer: {r['erro']!r}")
    verificar(r["tipo"] == "string", f"the rejection is the message text: {r}")


@caso
def comando_de_origem_fora_da_tabela_e_recusado(ctx):
    ctx.iniciar(endereco=ctx.pagina("/comando.html?relatorio=fora", host="127.0.0.1"))
    r = ctx.relatorio("fora")
    verificar(r is not None, "no report")
    verificar(r["origem"] == "http://127.0.0.1:8080", f"origin: {r}")
    verificar(not r["ok"] and r["erro"] == TEXTO_RECUSADO, f"answer: {r}")


@caso
def iframe_de_outra_origem_nao_chega_ao_canal(ctx):
    ctx.iniciar(endereco=ctx.pagina("/moldura.html"))
    r = ctx.relatorio("filho")
    verificar(r is not None, "the iframe never reported")
    verificar(r["api"] == "undefined" and r["canal"] == "undefined", f"iframe sees: {r}")
    verificar(r["pai"] == "recusado" and r["api_pai"] == "recusado", f"iframe reached: {r}")
    # Nothing reached the program: no wrapper.json was written by a stray call.
    verificar(not (ctx.config / "pt.zavel.desktop" / "wrapper.json").exists(), "a call got through")
