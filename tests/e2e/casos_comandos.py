"""The bridge object and the desktop commands from a real page of the main window."""

import base64
import os
import subprocess
import time
import urllib.parse
from pathlib import Path

from apoio import caso, verificar
from apoio_ecras import ecra, janela_principal_revelada

TEXTO_NOME_TEMPORARIO = "O nome do ficheiro temporário não pode conter um caminho"
MEMBROS = ["aoPedirFecho", "fecharJanela", "escolherPasta", "escolherFicheiro",
           "abrirTemporario", "gravarFicheiroBinario", "criarDiretorio", "lerFicheiroBinario",
           "verificarExiste", "abrirNoSistema", "imprimirParaPdf", "exportarPdf", "analisarPdf",
           "converterParaPdfa", "estadoExportacao", "cancelarExportacao", "exportarLote"]


def b64(texto):
    return base64.b64encode(texto.encode("utf-8")).decode("ascii")


def fazer_pdf(caminho, paginas):
    from reportlab.pdfgen import canvas

    c = canvas.Canvas(str(caminho))
    for i in range(paginas):
        c.drawString(72, 720, f"Página {i + 1}")
        c.showPage()
    c.save()


def instalar_abridor(ctx):
    """A desktop entry, default for files, folders and https, that writes what it was asked
    to open into abertos.txt: the system opener observed without starting any program."""
    registo = ctx.pasta / "abertos.txt"
    programa = ctx.pasta / "abridor.sh"
    programa.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{registo}"\n')
    programa.chmod(0o755)
    aplicacoes = ctx.dados / "applications"
    aplicacoes.mkdir(parents=True)
    tipos = ["text/plain", "inode/directory", "x-scheme-handler/https", "application/pdf"]
    (aplicacoes / "zavel-abridor-teste.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Abridor de teste\n"
        f"Exec={programa} %u\nMimeType={';'.join(tipos)};\nNoDisplay=true\n")
    (ctx.config / "mimeapps.list").write_text(
        "[Default Applications]\n" + "".join(f"{t}=zavel-abridor-teste.desktop\n" for t in tipos))
    return registo


def abertos(registo, esperados, segundos=10):
    """The targets opened so far (file URIs as paths), once all `esperados` are there."""
    limite = time.monotonic() + segundos
    while True:
        linhas = registo.read_text("utf-8").split("\n") if registo.exists() else []
        vistos = [urllib.parse.unquote(l[len("file://"):]) if l.startswith("file://") else l
                  for l in linhas if l]
        if all(e in vistos for e in esperados) or time.monotonic() > limite:
            return vistos
        time.sleep(0.1)


def qpdf_limpo(caminho):
    r = subprocess.run(["qpdf", "--check", str(caminho)], capture_output=True, text=True)
    return r.returncode == 0


@caso
def ponte_responde_a_cada_membro_e_aos_comandos_diretos(ctx):
    dados = ctx.pasta / "dados"
    dados.mkdir()
    fazer_pdf(dados / "base.pdf", 3)
    fazer_pdf(dados / "grande.pdf", 400)
    fazer_pdf(dados / "anexo.pdf", 1)
    registo = instalar_abridor(ctx)
    consulta = urllib.parse.urlencode({"relatorio": "ponte", "dados": str(dados)})
    ctx.iniciar(endereco=ctx.pagina(f"/ponte.html?{consulta}"))
    r = ctx.relatorio("ponte", segundos=120)
    verificar(r is not None, "the bridge page never reported")
    verificar(r["ponte"] is True, f"no bridge object: {r}")
    a = r["respostas"]

    def ok(nome, valor=None):
        verificar(a[nome]["ok"], f"{nome}: {a[nome]}")
        if valor is not None:
            verificar(a[nome]["valor"] == valor, f"{nome}: {a[nome]}")

    def erro(nome, texto, prefixo=False):
        verificar(not a[nome]["ok"] and a[nome]["tipo"] == "string", f"{nome}: {a[nome]}")
        certo = a[nome]["erro"].startswith(texto) if prefixo else a[nome]["erro"] == texto
        verificar(certo, f"{nome}: {a[nome]['erro']!r}")

    verificar(a["membros"] == MEMBROS, f"members: {a['membros']}")
    # Files: the second save keeps the first content in .bak.
    ok("gravar1")
    ok("gravar2")
    ok("ler", b64("segundo"))
    ok("lerBak", b64("primeiro"))
    erro("lerPasta", "Is a directory")
    erro("lerAusente", "No such file or directory")
    erro("gravarBase64Mau", "Base64 inválido: ", prefixo=True)
    verificar((dados / "outra").is_dir() and not any((dados / "outra").iterdir()),
              "invalid Base64: the folder is created, no file written")
    erro("gravarSemBase64", "invalid args `base64` for command `gravar_ficheiro_binario`: "
                            "command gravar_ficheiro_binario missing required key base64")
    erro("gravarCaminhoNumero", "invalid args `caminho` for command `gravar_ficheiro_binario`: "
                                "invalid type: integer `5`, expected a string")
    ok("gravarGrande")
    ok("lerGrande", True)
    verificar(a["lerGrande"]["tamanho"] > 400000, f"long text: {a['lerGrande']}")
    erro("gravarGrandeMau", "Base64 inválido: símbolo inválido '%' (byte 37) na posição ",
         prefixo=True)
    verificar(not (dados / "grande-mau.bin").exists(), "invalid long Base64 wrote a file")
    erro("gravarCaminhoGrande", "File name too long")
    ok("gravarEnorme")
    ok("lerEnorme", True)
    n = 3 * 1024 * 1024 + 1
    esperados = bytes((i * 7 + (i >> 11)) & 255 for i in range(n))
    verificar((dados / "enorme.bin").read_bytes() == esperados, "the file written from a block")
    erro("gravarEnormeEspacos", "Base64 inválido: símbolo inválido byte 32 na posição 4000")
    erro("gravarEnormeBitsSoltos", "Base64 inválido: último símbolo inválido 'R' (byte 82) na posição "
         + str(a["enormeComprimento"] - 3))
    for nome in ("espacos.bin", "soltos.bin"):
        verificar(not (dados / nome).exists(), f"invalid Base64 wrote {nome}")
    ok("criar")
    verificar((dados / "c/d/e").is_dir(), "criarDiretorio made no folder")
    ok("existePasta", True)
    ok("existeVazio", False)
    ok("existeAusente", False)
    erro("temporarioComCaminho", TEXTO_NOME_TEMPORARIO)
    erro("temporarioPontos", TEXTO_NOME_TEMPORARIO)
    ok("temporario")
    temporario = ctx.runtime / "pt.zavel.desktop" / "zaveldor" / "relatório.txt"
    verificar(temporario.read_text("utf-8") == "temporario", "temporary copy")
    ok("abrirPasta")
    ok("abrirEndereco")
    vistos = abertos(registo, [str(temporario), str(dados), "https://exemplo.pt/pagina"])
    for alvo in (str(temporario), str(dados), "https://exemplo.pt/pagina"):
        verificar(alvo in [v.rstrip("/") for v in vistos], f"not opened: {alvo}; opened {vistos}")
    ok("ficheiroSemExtensao")
    verificar(a["ficheiroSemExtensao"]["valor"] is None and a["ficheiroVazio"]["valor"] is None,
              "a picker without extension answers null")
    for nome in ("comandoEmMaiusculas", "comandoComEspaco"):
        verificar(not a[nome]["ok"], f"{nome} was handled: {a[nome]}")
    erro("pedidoFracionario", "invalid args `pedido` for command `confirmar_rececao_pedido_fecho`: "
                              "invalid type: floating point `1.5`, expected u64")
    erro("pedidoNegativo", "invalid args `pedido` for command `confirmar_rececao_pedido_fecho`: "
                           "invalid value: integer `-1`, expected u64")

    # PDF analysis and conversion.
    ok("analisar")
    verificar(list(a["analisar"]["valor"].items()) ==
              [("valido", True), ("encriptado", False), ("assinado", False), ("pdfa", False)],
              f"analysis: {a['analisar']}")
    verificar(not a["analisarMau"]["ok"], f"analysis of bad Base64: {a['analisarMau']}")
    ok("converter")
    verificar(list(a["converter"]["valor"].keys()) == ["base64", "conformidade", "avisos"],
              f"conversion: {a['converter']}")
    verificar(qpdf_limpo(dados / "convertido.pdf"), "the converted PDF fails qpdf --check")
    verificar(not a["converterMau"]["ok"], f"conversion of bad Base64: {a['converterMau']}")

    # Exports: events and polling, then a cancelled batch.
    ok("exportar")
    fim = a["exportarFim"]["estado"]
    verificar(fim is not None and fim["fase"] == "concluida", f"export: {a['exportarFim']}")
    fases = [e["estado"]["fase"] for e in a["exportarEventos"]]
    verificar(fases and fases[0] == "a-ler-pdfs" and fases[-1] == "concluida",
              f"progress events: {fases}")
    verificar(all(list(e.keys()) == ["idTarefa", "estado"] for e in a["exportarEventos"]),
              "event payload keys")
    verificar(qpdf_limpo(dados / "saida.pdf"), "the exported PDF fails qpdf --check")
    verificar(not (dados / "base.pdf").exists(), "the export's input was not consumed")
    ok("exportarLote")
    ok("cancelar")
    cancelado = a["cancelarFim"]["estado"]
    verificar(cancelado is not None and cancelado["fase"] == "cancelada",
              f"cancelled batch: {a['cancelarFim']}")
    verificar(not (dados / "lote1.pdf").exists(), "a cancelled export left its output")
    erro("exportarMau", "invalid args `manifesto` for command `exportar_pdf`: ", prefixo=True)
    erro("loteVazio", "O lote não contém manifestos para exportar")
    erro("estadoInexistente", "Tarefa de exportação inexistente: nao-existe")
    verificar(not a["cancelarInexistente"]["ok"], "cancelling an unknown job")

    # The written-piece commands.
    ok("peca", str(dados / "peca.pdf"))
    verificar(qpdf_limpo(dados / "peca.pdf"), "the written piece fails qpdf --check")
    erro("pecaSemPayload", "invalid args `payload` for command `exportar_peca_escrita_pdfa`: "
                           "command exportar_peca_escrita_pdfa missing required key payload")
    ok("lotePecas", [str(dados / "pecas/Um_1.pdf"), str(dados / "pecas/Dois_2.pdf")])
    erro("lotePecasSemPasta", "invalid args `pastaDestino` for command "
                              "`exportar_lote_processo_pdfa`: command exportar_lote_processo_pdfa "
                              "missing required key pastaDestino")
    verificar("imprimir" in a, "print member")
    verificar(a["aoPedirFecho"] == "function", "aoPedirFecho returns a function")
    verificar(a["consolaAoPedirFecho"] == [],
              f"cancelled at once, it still reached the program: {a['consolaAoPedirFecho']}")


def janelas_mapeadas(ctx):
    """Every mapped top-level window, titled or not."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "."],
                       env={"DISPLAY": ctx.display, "PATH": os.environ["PATH"]},
                       capture_output=True, text=True)
    return r.stdout.split()


def e_dialogo_de_ficheiros(ctx, janela):
    """GTK's file chooser dialog (titled "zavel" like the program's own windows): its role."""
    r = subprocess.run(["xprop", "-id", janela, "WM_WINDOW_ROLE"],
                       env={"DISPLAY": ctx.display, "PATH": os.environ["PATH"]},
                       capture_output=True, text=True)
    return '"GtkFileChooserDialog"' in r.stdout


def dialogos_abertos(ctx, conhecidas, quantos=1, segundos=90):
    """The mapped file chooser dialogs that are not among `conhecidas`, oldest first, once there
    are `quantos`."""
    limite = time.monotonic() + segundos
    while time.monotonic() < limite:
        novas = sorted((j for j in janelas_mapeadas(ctx)
                        if j not in conhecidas and e_dialogo_de_ficheiros(ctx, j)), key=int)
        if len(novas) >= quantos:
            return novas
        time.sleep(0.2)
    return []


def janela_nova(ctx, conhecidas, segundos=90):
    """A mapped file chooser dialog that is not one of `conhecidas`."""
    novas = dialogos_abertos(ctx, conhecidas, 1, segundos)
    return novas[-1] if novas else None


def xdotool(ctx, *args):
    subprocess.run(["xdotool", *args], env={"DISPLAY": ctx.display, "PATH": os.environ["PATH"]},
                   check=False, capture_output=True, timeout=20)


def escolher_no_dialogo(ctx, dialogo, caminho):
    """A path pasted into the dialog's location field (typing it fights the completion)."""
    subprocess.run(["xclip", "-selection", "clipboard"], input=str(caminho).encode("utf-8"),
                   env={"DISPLAY": ctx.display, "PATH": os.environ["PATH"]}, check=True,
                   timeout=20)
    xdotool(ctx, "windowfocus", "--sync", dialogo)
    xdotool(ctx, "key", "ctrl+l")
    time.sleep(0.5)
    xdotool(ctx, "key", "ctrl+a", "ctrl+v")
    time.sleep(0.5)
    xdotool(ctx, "key", "Return")


def pedir_dialogos(ctx):
    """The windows before any dialog: once the main window is revealed, a click on its page
    asks for the dialogs."""
    principal = janela_principal_revelada(ctx)
    verificar(principal is not None, "the main window was never revealed")
    antes = janelas_mapeadas(ctx)
    ecra(ctx).clicar(principal, 40, 40)
    return antes


@caso
def dois_seletores_ao_mesmo_tempo_respondem_cada_um_a_sua_escolha_quando_fecha(ctx):
    escolhas = ctx.pasta / "escolhas"
    escolhas.mkdir()
    primeiro, segundo = escolhas / "primeiro.pdf", escolhas / "segundo.txt"
    for f in (primeiro, segundo):
        f.write_bytes(b"x")
    ctx.iniciar(endereco=ctx.pagina("/seletores.html?simultaneos"))
    verificar(ctx.relatorio("seletores-prontos", segundos=60) is not None, "the page never loaded")
    antes = pedir_dialogos(ctx)
    dialogos = dialogos_abertos(ctx, antes, 2)
    verificar(len(dialogos) == 2, f"two pickers were asked for, dialogs seen: {dialogos}")

    def resposta(valor):
        return ctx.relatorios.esperar(
            lambda r: r.get("relatorio") in ("ficheiroPdf", "ficheiroTxt") and
            r.get("valor") == str(valor), 90)

    # The dialog shown first answers first, while the other one is still open.
    escolher_no_dialogo(ctx, dialogos[0], primeiro)
    r1 = resposta(primeiro)
    verificar(r1 is not None, f"the first dialog's choice never came back: {ctx.relatorios.todos()}")
    verificar(dialogos[1] in janelas_mapeadas(ctx), "the second dialog closed with the first")
    escolher_no_dialogo(ctx, dialogos[1], segundo)
    r2 = resposta(segundo)
    verificar(r2 is not None, f"the second dialog's choice never came back: {ctx.relatorios.todos()}")
    verificar(r1["relatorio"] != r2["relatorio"], f"both choices went to one call: {r1} {r2}")


@caso
def seletores_abrem_dialogos_que_respondem_nulo_ou_o_ficheiro_escolhido(ctx):
    ctx.iniciar(endereco=ctx.pagina("/seletores.html"))
    verificar(ctx.relatorio("seletores-prontos", segundos=60) is not None, "the page never loaded")
    antes = pedir_dialogos(ctx)
    for nome in ("pasta", "ficheiro"):
        dialogo = janela_nova(ctx, antes)
        verificar(dialogo is not None, f"no dialog window for {nome}")
        antes.append(dialogo)
        # A key that reaches the dialog before it takes input is lost: pressed again while that
        # dialog is still there.
        limite = time.monotonic() + 90
        while True:
            xdotool(ctx, "windowfocus", "--sync", dialogo)
            xdotool(ctx, "key", "Escape")
            r = ctx.relatorio(nome, segundos=5)
            if r is not None or time.monotonic() > limite or dialogo not in janelas_mapeadas(ctx):
                break
        r = r or ctx.relatorio(nome, segundos=90)
        verificar(r is not None, f"{nome}: no answer after Escape")
        verificar(r["ok"] and r["valor"] is None, f"{nome}: {r}")
    escolhas = ctx.pasta / "escolhas"
    escolhas.mkdir()
    (escolhas / "Relatório.PDF").write_bytes(b"%PDF-1.4\n")
    alvo = escolhas / "Relatório.PDF"
    dialogo = janela_nova(ctx, antes)
    verificar(dialogo is not None, "no dialog window for the file to choose")
    escolher_no_dialogo(ctx, dialogo, alvo)
    r = ctx.relatorio("ficheiroEscolhido", segundos=90)
    verificar(r is not None, "no answer after choosing a file")
    verificar(r["ok"] and r["valor"] == str(alvo), f"chosen file: {r}")


def esperar_estado(ctx, condicao, segundos=30):
    return ctx.relatorios.esperar(lambda r: r.get("relatorio") == "gesto" and condicao(r),
                                  segundos)


@caso
def gesto_de_administracao_e_editor_do_endereco(ctx):
    inicio = ctx.pagina("/gesto.html")
    ctx.iniciar(endereco=inicio)
    verificar(esperar_estado(ctx, lambda r: True, segundos=60) is not None,
              "the page never reported")
    janela = janela_principal_revelada(ctx)
    verificar(janela is not None, "no main window")
    xdotool(ctx, "windowfocus", "--sync", str(janela))
    xdotool(ctx, "mousemove", "--window", str(janela), "200", "200")
    xdotool(ctx, "click", "3")
    xdotool(ctx, "key", "Escape")
    for _ in range(9):
        xdotool(ctx, "key", "r")
    xdotool(ctx, "key", "a")  # the count starts again
    for _ in range(9):
        xdotool(ctx, "key", "r")
    verificar(esperar_estado(ctx, lambda r: r["codigo"], segundos=1.5) is None,
              "the form opened before ten presses in a row")
    xdotool(ctx, "key", "r")
    r = esperar_estado(ctx, lambda r: r["codigo"] and r["focado"] == "mirot-admin-code")
    verificar(r is not None, "the access-code form did not open at the tenth press")
    verificar(not r["menuVisto"], "a right click reached the page's own listener")
    xdotool(ctx, "type", "errado")
    xdotool(ctx, "key", "Return")
    r = esperar_estado(ctx, lambda r: r["erroCodigo"] == "Código incorreto.")
    verificar(r is not None and r["codigo"], "no 'Código incorreto.' with the form kept open")
    xdotool(ctx, "type", "k_qwm731tzpb")
    xdotool(ctx, "key", "Return")
    r = esperar_estado(ctx, lambda r: r["url"] is not None)
    verificar(r is not None, "the address editor did not open")
    verificar(r["url"] == inicio and r["urlSelecionado"] and not r["codigo"],
              f"editor: {r}")
    novo = ctx.pagina("/destino.html")
    xdotool(ctx, "type", novo)
    xdotool(ctx, "key", "Return")
    r = ctx.relatorio("destino", segundos=60)
    verificar(r is not None, "the main window did not go to the new address")
    verificar(r["endereco"] == novo and r["ponte"], f"destination: {r}")
    guardado = ctx.config / "pt.zavel.desktop" / "wrapper.json"
    verificar(guardado.exists() and novo in guardado.read_text("utf-8"),
              "the new address was not saved")
