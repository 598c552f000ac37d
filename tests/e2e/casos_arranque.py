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
    p = ctx.iniciar(endereco=ctx.pagina("/comando.html?relatorio=fora", host="127.0.0.1"))
    r = ctx.relatorio("fora")
    verificar(r is not None, f"no report (program: {p.popen.poll()})")
    verificar(r["origem"] == "http://127.0.0.1:8080", f"origin: {r}")
    verificar(not r["ok"] and r["erro"] == TEXTO_RECUSADO, f"answer: {r}")


@caso
def iframe_de_outra_origem_nao_chega_ao_canal(ctx):
    ctx.iniciar(endereco=ctx.pagina("/moldura.html"))
    r = ctx.relatorio("filho")
    verificar(r is not None, "the iframe never reported")
    verificar(r["api"] == "undefined" and r["canal"] == "undefined", f"iframe sees: {r}")
    verificar(r["pai"] == "recusado" and r["api_pai"] == "recusado", f"iframe reached: {r}")
    # The iframe asked for an address the command accepts and saves; the main page's own call,
    # made after, is answered after any call of the iframe's: by then nothing was saved.
    m = ctx.relatorio("moldura")
    verificar(m is not None and m["resposta"] == TEXTO_HTTP, f"the main page's call: {m}")
    verificar(not (ctx.config / "pt.zavel.desktop" / "wrapper.json").exists(), "a call got through")


def _sem_janelas(ctx):
    return not ctx.janelas_visiveis()


@caso
def wrapper_json_ganha_a_pelun_start_url(ctx):
    pasta = ctx.config / "pt.zavel.desktop"
    pasta.mkdir(parents=True)
    guardado = ctx.pagina("/index.html?relatorio=guardado")
    (pasta / "wrapper.json").write_text(json.dumps({"url_destino": guardado}))
    ctx.iniciar(endereco=ctx.pagina("/index.html?relatorio=ambiente"))
    verificar(ctx.relatorio("guardado") is not None, "the saved address was not loaded")
    verificar(ctx.relatorio("ambiente", 1) is None, "the environment's address was loaded")


@caso
def falhas_de_arranque_terminam_antes_de_qualquer_janela(ctx):
    pasta = ctx.config / "pt.zavel.desktop"
    casos = [
        ("ftp", {"PELUN_START_URL": "ftp://localhost/"}, None, TEXTO_HTTP),
        ("credenciais", {"PELUN_START_URL": "http://eu:x@localhost:8080/"}, None, TEXTO_HTTP),
        ("não endereço", {"PELUN_START_URL": "isto não é um endereço"}, None, "URL inválido: "),
        ("wrapper inválido", {"PELUN_START_URL": None}, '{"url_destino":1}', "invalid type"),
        ("wrapper pasta", {"PELUN_START_URL": None}, "PASTA", "Is a directory"),
    ]
    for nome, ambiente, wrapper, texto in casos:
        if pasta.exists():
            import shutil
            shutil.rmtree(pasta)
        if wrapper is not None:
            pasta.mkdir(parents=True)
            if wrapper == "PASTA":
                (pasta / "wrapper.json").mkdir()
            else:
                (pasta / "wrapper.json").write_text(wrapper)
        p = ctx.iniciar(ambiente=ambiente)
        codigo = p.esperar_fim(60)
        verificar(codigo == 101, f"{nome}: exit code {codigo}")
        erros = p.stderr()
        verificar(texto in erros and erros.count("\n") == 1, f"{nome}: stderr {erros!r}")


@caso
def sem_ecra_diz_o_numa_linha_e_sai_com_1(ctx):
    p = ctx.iniciar(ambiente={"DISPLAY": None, "WAYLAND_DISPLAY": None})
    codigo = p.esperar_fim(60)
    verificar(codigo == 1, f"exit code {codigo}")
    erros = p.stderr()
    verificar(erros.count("\n") == 1 and erros.startswith("zavel: "), f"stderr {erros!r}")


@caso
def sem_webkit_mostra_a_caixa_e_sai_com_1(ctx):
    vazia = ctx.pasta / "vazia"
    vazia.mkdir()
    pasta = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1"
    p = ctx.iniciar(comando=["unshare", "-m", "sh", "-c",
                             f'mount --bind "{vazia}" {pasta} && exec "$0"', ctx.args.programa])
    import subprocess
    import time
    env = {"DISPLAY": ctx.display, "PATH": "/usr/bin:/bin"}
    janela = ""
    for _ in range(100):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "WebKitGTK necessário"],
                           env=env, capture_output=True, text=True)
        janela = r.stdout.split()[0] if r.stdout.split() else ""
        if janela:
            break
        time.sleep(0.2)
    verificar(janela, "no message box")
    subprocess.run(["xdotool", "key", "--window", janela, "Return"], env=env)
    codigo = p.esperar_fim(10)
    if codigo is None:
        subprocess.run(["xdotool", "windowfocus", "--sync", janela], env=env)
        subprocess.run(["xdotool", "key", "Return"], env=env)
        codigo = p.esperar_fim(10)
    verificar(codigo == 1, f"exit code {codigo}")


@caso
def alterar_url_destino_guarda_e_navega(ctx):
    novo = ctx.pagina("/index.html?relatorio=novo").replace("localhost", "LOCALHOST")
    argumentos = json.dumps({"url": novo})
    from urllib.parse import quote
    ctx.iniciar(endereco=ctx.pagina(
        f"/comando.html?relatorio=pedido&comando=alterar_url_destino&argumentos={quote(argumentos)}"))
    r = ctx.relatorio("novo")
    verificar(r is not None, f"the main window did not go to the new address {ctx.relatorios.todos()}")
    guardado = (ctx.config / "pt.zavel.desktop" / "wrapper.json").read_text()
    esperado = '{"url_destino":"' + ctx.pagina("/index.html?relatorio=novo") + '"}'
    verificar(guardado == esperado, f"wrapper.json: {guardado!r}")
