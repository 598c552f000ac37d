"""The context menu: none outside editable fields; on a misspelt Portuguese word, the
suggestions (a click replaces the word) and "Adicionar ao dicionário"."""

import os
import subprocess
import time
import urllib.parse

from Xlib import X, display as xdisplay

from apoio import caso, verificar


def xdotool(ctx, *args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          env={"DISPLAY": ctx.display, "PATH": os.environ["PATH"]}).stdout


def janela_principal(ctx, processo):
    """The program's largest visible window."""
    fim = time.monotonic() + 20
    while time.monotonic() < fim:
        ids = xdotool(ctx, "search", "--onlyvisible", "--pid", processo.popen.pid).split()
        tamanhos = []
        for wid in ids:
            geo = xdotool(ctx, "getwindowgeometry", wid)
            if "Geometry:" in geo:
                l, a = geo.split("Geometry:")[1].split()[0].split("x")
                tamanhos.append((int(l) * int(a), wid))
        if tamanhos:
            return max(tamanhos)[1]
        time.sleep(0.2)
    verificar(False, "no visible window")


def menus_abertos(ctx):
    """Mapped pop-up windows (GTK's menus are override-redirect windows)."""
    d = xdisplay.Display(ctx.display)
    try:
        n = 0
        for j in d.screen().root.query_tree().children:
            a = j.get_attributes()
            if a.override_redirect and a.map_state == X.IsViewable:
                g = j.get_geometry()
                n += g.width > 20 and g.height > 20
        return n
    finally:
        d.close()


def abrir_pagina(ctx, texto, palavra):
    q = urllib.parse.urlencode({"relatorio": "menu", "texto": texto, "palavra": palavra})
    p = ctx.iniciar(endereco=ctx.pagina(f"/menu_contexto.html?{q}"))
    pronto = ctx.relatorio("menu-pronto")
    verificar(pronto is not None, "page not ready")
    janela = janela_principal(ctx, p)
    time.sleep(1.5)  # WebKit marks misspelt words once the page has painted
    return janela, pronto


def clicar(ctx, janela, x, y, botao):
    xdotool(ctx, "mousemove", "--window", janela, x, y)
    time.sleep(0.2)
    xdotool(ctx, "click", botao)
    time.sleep(0.8)


def menu_na_palavra(ctx, janela, pronto):
    clicar(ctx, janela, pronto["x"], pronto["y"], 1)  # caret in the word
    clicar(ctx, janela, pronto["x"], pronto["y"], 3)
    verificar(menus_abertos(ctx) == 1, "no menu on the misspelt word")


@caso
def sugestao_escolhida_substitui_a_palavra(ctx):
    janela, pronto = abrir_pagina(ctx, "Escrevo coracao aqui", "coracao")
    # Plain text: no menu at all.
    clicar(ctx, janela, pronto["simplesX"], pronto["simplesY"], 3)
    verificar(menus_abertos(ctx) == 0, "a menu opened on plain text")
    menu_na_palavra(ctx, janela, pronto)
    xdotool(ctx, "key", "Down", "Return")  # the first suggestion
    r = ctx.relatorio("menu-valor")
    verificar(r is not None and r["valor"] == "Escrevo coração aqui", f"value: {r}")


@caso
def palavra_adicionada_ao_dicionario_do_utilizador(ctx):
    # A word the dictionary has no suggestion for: "Adicionar ao dicionário" comes first.
    janela, pronto = abrir_pagina(ctx, "Palavra qxzwkj aqui", "qxzwkj")
    menu_na_palavra(ctx, janela, pronto)
    xdotool(ctx, "key", "Down", "Return")
    # WebKit's own checker creates the file empty when it starts: wait for the word.
    dicionario = ctx.config / "enchant" / "pt_PT.dic"

    def palavras():
        return dicionario.read_text("utf-8").split() if dicionario.exists() else None

    fim = time.monotonic() + 10
    while time.monotonic() < fim and "qxzwkj" not in (palavras() or []):
        time.sleep(0.2)
    verificar("qxzwkj" in (palavras() or []), f"personal dictionary: {palavras()}")


@caso
def definicoes_de_escrita_abrem_a_aplicacao_do_sistema(ctx):
    # A stand-in for GNOME's keyboard settings, found in the case's XDG data folder.
    marca = ctx.tmp / "definicoes-abertas"
    aplicacoes = ctx.dados / "applications"
    aplicacoes.mkdir(parents=True, exist_ok=True)
    (aplicacoes / "gnome-keyboard-panel.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Teclado\n"
        f'Exec=/bin/sh -c "echo aberta > {marca}"\n', "utf-8")
    janela, pronto = abrir_pagina(ctx, "Escrevo coracao aqui", "coracao")
    menu_na_palavra(ctx, janela, pronto)
    # "coração", "Adicionar ao dicionário", the separator, then the settings.
    xdotool(ctx, "key", "Down", "Down", "Down", "Return")
    fim = time.monotonic() + 10
    while time.monotonic() < fim and not marca.exists():
        time.sleep(0.2)
    verificar(marca.exists(), "the settings application was not started")
