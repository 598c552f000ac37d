"""The page printed to PDF: page size, margins and backgrounds read back with poppler, and the
destination replaced in one step or left as it was."""

import fcntl
import json
import re
import subprocess
import urllib.parse

from apoio import caso, verificar

A4 = (595.276, 841.89)
A5 = (419.528, 595.276)
LARANJA = (0xFF, 0x80, 0x00)
BRANCO = (0xFF, 0xFF, 0xFF)


def imprimir(ctx, pedidos, espera=0, sequencial=False, relatorio="impressao"):
    """Starts the program on the printing page; returns the process."""
    q = urllib.parse.urlencode({"relatorio": relatorio, "espera": espera,
                                "pedidos": json.dumps(pedidos),
                                "sequencial": "1" if sequencial else ""})
    return ctx.iniciar(endereco=ctx.pagina(f"/impressao.html?{q}"))


def respostas(ctx, relatorio="impressao"):
    r = ctx.relatorio(relatorio, 40)
    verificar(r is not None and r.get("api"), f"report: {r}")
    return r["respostas"]


def tamanho_pagina(pdf):
    saida = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
    m = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", saida)
    verificar(m is not None, f"pdfinfo: {saida}")
    verificar("Pages:           1" in saida, f"pdfinfo: {saida}")
    return float(m.group(1)), float(m.group(2))


def caixa_da_palavra(pdf, palavra):
    saida = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], capture_output=True,
                           text=True).stdout
    m = re.search(r'<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)"[^>]*>' + palavra + "</word>", saida)
    verificar(m is not None, f"no {palavra} in {saida[:600]}")
    return float(m.group(1)), float(m.group(2))


def cor_no_centro(pdf):
    """The colour of the page's centre, rendered at 20 dpi."""
    ppm = subprocess.run(["pdftoppm", "-r", "20", "-singlefile", str(pdf)],
                         capture_output=True).stdout
    # P6 header: magic, width, height, maximum, then RGB triples.
    partes = ppm.split(maxsplit=4)
    largura, altura = int(partes[1]), int(partes[2])
    dados = partes[4]
    i = ((altura // 2) * largura + largura // 2) * 3
    return tuple(dados[i:i + 3])


def perto(a, b, tolerancia=0.6):
    return all(abs(x - y) <= tolerancia for x, y in zip(a, b))


@caso
def paginas_margens_e_fundos_de_impressoes_simultaneas(ctx):
    a4, a5, margens, existente = (ctx.tmp / n for n in ("a4.pdf", "a5.pdf", "margens.pdf",
                                                         "existente.pdf"))
    existente.write_bytes(b"antigo")
    imprimir(ctx, [
        {"caminho": str(a4)},
        {"caminho": str(a5), "opcoes": [148, 210]},
        {"caminho": str(margens), "opcoes": {"margensMm": 20, "imprimirFundos": False}},
        {"caminho": str(existente), "opcoes": None},
    ])
    r = respostas(ctx)
    verificar(r == [{"ok": True, "valor": None}] * 4, f"answers: {r}")

    verificar(perto(tamanho_pagina(a4), A4), f"A4: {tamanho_pagina(a4)}")
    verificar(perto(tamanho_pagina(a5), A5), f"A5: {tamanho_pagina(a5)}")
    verificar(perto(tamanho_pagina(margens), A4), f"margens: {tamanho_pagina(margens)}")
    verificar(existente.read_bytes().startswith(b"%PDF-"), "existing destination not replaced")

    # No margins: the text starts at the page's corner; 20 mm = 56.69 pt.
    x, y = caixa_da_palavra(a4, "MARCA")
    verificar(abs(x) < 3 and abs(y) < 6, f"A4 word at {x}, {y}")
    x, y = caixa_da_palavra(margens, "MARCA")
    verificar(abs(x - 56.69) < 2 and abs(y - 56.69) < 4, f"margin word at {x}, {y}")

    # Backgrounds printed unless asked not to, also while another print runs beside.
    verificar(perto(cor_no_centro(a4), LARANJA, 8), f"A4 centre {cor_no_centro(a4)}")
    verificar(perto(cor_no_centro(margens), BRANCO, 8), f"margins centre {cor_no_centro(margens)}")

    sobras = sorted(p.name for p in ctx.tmp.iterdir() if p.name.endswith(".tmp.pdf"))
    verificar(not sobras, f"temporary files left: {sobras}")


@caso
def impressao_falhada_deixa_o_destino(ctx):
    destino = ctx.tmp / "doc.pdf"
    destino.write_bytes(b"antigo")
    pasta = ctx.tmp / "pasta.pdf"
    pasta.mkdir()
    p = imprimir(ctx, [{"caminho": str(destino)}, {"caminho": str(pasta)},
                       {"caminho": str(ctx.tmp / "x.pdf"), "opcoes": {"margensMm": 105}},
                       {"caminho": "   "}], espera=3000, sequencial=True)
    # The first print of the process takes the counter's first value.
    ocupado = ctx.tmp / f"doc.pdf.{p.popen.pid}.1.tmp.pdf"
    ocupado.write_bytes(b"de outro processo")
    r = respostas(ctx)
    verificar(r[0] == {"ok": False, "erro": "O caminho temporário da impressão já existe"},
              f"answer: {r[0]}")
    verificar(not r[1]["ok"] and r[1]["erro"].startswith(
        "Não foi possível gravar o PDF no destino: "), f"answer: {r[1]}")
    verificar(r[2] == {"ok": False, "erro": "As margens do PDF são inválidas"}, f"answer: {r[2]}")
    verificar(r[3] == {"ok": False, "erro": "O caminho do PDF não pode estar vazio"},
              f"answer: {r[3]}")
    verificar(destino.read_bytes() == b"antigo", "destination changed")
    verificar(ocupado.read_bytes() == b"de outro processo", "other process's file changed")
    verificar(pasta.is_dir() and not any(pasta.iterdir()), "folder destination changed")
    sobras = sorted(p.name for p in ctx.tmp.iterdir() if p.name.endswith(".tmp.pdf"))
    verificar(sobras == [ocupado.name], f"temporary files left: {sobras}")


@caso
def impressao_varre_temporarios_de_impressoes_mortas(ctx):
    """A print killed part-way (the program ended meanwhile) left its temporary beside the
    destination; the next print of that destination removes it, and leaves the one a running
    print still holds."""
    destino = ctx.tmp / "doc.pdf"
    morto = ctx.tmp / "doc.pdf.4194300.1.tmp.pdf"
    vivo = ctx.tmp / "doc.pdf.4194301.1.tmp.pdf"
    morto.write_bytes(b"%PDF-1.4 a meio")
    vivo.write_bytes(b"%PDF-1.4 em curso")
    with open(vivo, "rb") as em_curso:
        fcntl.flock(em_curso, fcntl.LOCK_EX)
        imprimir(ctx, [{"caminho": str(destino)}])
        r = respostas(ctx)
        verificar(r == [{"ok": True, "valor": None}], f"answers: {r}")
    verificar(perto(tamanho_pagina(destino), A4), f"A4: {tamanho_pagina(destino)}")
    verificar(vivo.read_bytes() == b"%PDF-1.4 em curso", "running print's temporary changed")
    sobras = sorted(p.name for p in ctx.tmp.iterdir() if p.name.endswith(".tmp.pdf"))
    verificar(sobras == [vivo.name], f"temporary files left: {sobras}")
