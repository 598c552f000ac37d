"""The context menu: none outside editable fields; on a misspelt Portuguese word, the
suggestions (a click replaces the word), "Adicionar ao dicionário" and the typing settings."""

import os
import re
import subprocess
import time
import urllib.parse

from apoio import caso, verificar
from apoio_ecras import janela_principal_revelada


def x11(ctx, *args):
    return subprocess.run(list(map(str, args)), capture_output=True, text=True,
                          env={"DISPLAY": ctx.display, "PATH": os.environ["PATH"]}).stdout


def xdotool(ctx, *args):
    return x11(ctx, "xdotool", *args)


def menus_abertos(ctx):
    """Mapped pop-up windows (GTK's menus are override-redirect windows), asked through
    libX11's own tools, which reach the display the way the program does. Only windows of a
    menu's size are looked at closely, to keep the display's connections few."""
    n = 0
    filhas = x11(ctx, "xwininfo", "-root", "-children")
    for janela, largura, altura in re.findall(r"^\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]",
                                              filhas, re.M):
        if not (20 < int(largura) < 1000 and 20 < int(altura) < 1000):
            continue
        info = x11(ctx, "xwininfo", "-id", janela, "-stats")
        n += "Map State: IsViewable" in info and "Override Redirect State: yes" in info
    return n


def esperar_menus(ctx, segundos=25):
    fim = time.monotonic() + segundos
    while time.monotonic() < fim:
        n = menus_abertos(ctx)
        if n:
            return n
        time.sleep(0.5)
    return 0


def abrir_pagina(ctx, texto, palavra):
    q = urllib.parse.urlencode({"relatorio": "menu", "texto": texto, "palavra": palavra})
    p = ctx.iniciar(endereco=ctx.pagina(f"/menu_contexto.html?{q}"))
    pronto = ctx.relatorio("menu-pronto", 60)
    verificar(pronto is not None, "page not ready")
    janela = janela_principal_revelada(ctx)
    verificar(janela is not None, "the main window was never revealed")
    time.sleep(1.5)  # WebKit marks misspelt words once the page has painted
    return janela, pronto


def clicar(ctx, janela, x, y, botao):
    # Moving from elsewhere first: a window that appeared under a still pointer has had no
    # motion event yet.
    xdotool(ctx, "mousemove", "--window", janela, x + 7, y + 3)
    time.sleep(0.1)
    xdotool(ctx, "mousemove", "--window", janela, x, y)
    time.sleep(0.2)
    xdotool(ctx, "click", botao)
    time.sleep(0.8)


def menu_na_palavra(ctx, janela, pronto):
    clicar(ctx, janela, pronto["x"], pronto["y"], 1)  # caret in the word
    clicar(ctx, janela, pronto["x"], pronto["y"], 3)
    n = esperar_menus(ctx)
    verificar(n == 1, f"{n} menus open on the misspelt word")
    time.sleep(0.5)  # the menu takes keys once it has grabbed the keyboard


@caso
def sugestao_escolhida_substitui_a_palavra(ctx):
    janela, pronto = abrir_pagina(ctx, "Escrevo coracao aqui", "coracao")
    # Plain text: no menu at all.
    clicar(ctx, janela, pronto["simplesX"], pronto["simplesY"], 3)
    time.sleep(1.5)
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
