#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets: the seed PDFs once into fuzz/sementes_pdf/
(each PDF target names the ones it takes in its list fuzz/corpus/<target>.lista), the others
into fuzz/corpus/<target>/.

The PDFs are built by hand (one object list per shape) and some are then rewritten by qpdf's
command line (cross-reference stream, object streams, encryption). Run again after a change;
the files are committed.
"""
import json
import os
import subprocess
import tempfile

AQUI = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(AQUI, "corpus")
SEMENTES_PDF = os.path.join(AQUI, "sementes_pdf")


def stream(dicionario, conteudo):
    if isinstance(conteudo, str):
        conteudo = conteudo.encode("latin-1")
    return b"<< " + dicionario.encode() + b" /Length %d >>\nstream\n" % len(conteudo) + \
        conteudo + b"\nendstream"


def pdf(objetos, trailer="/Root 1 0 R", versao="1.7"):
    """A PDF with a classic cross-reference table; objetos[i] is object i + 1."""
    saida = b"%PDF-" + versao.encode() + b"\n%\xe2\xe3\xcf\xd3\n"
    posicoes = []
    for i, corpo in enumerate(objetos):
        if isinstance(corpo, str):
            corpo = corpo.encode("latin-1")
        posicoes.append(len(saida))
        saida += b"%d 0 obj\n" % (i + 1) + corpo + b"\nendobj\n"
    xref = len(saida)
    saida += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objetos) + 1)
    for p in posicoes:
        saida += b"%010d 00000 n \n" % p
    saida += b"trailer\n<< /Size %d " % (len(objetos) + 1) + trailer.encode() + \
        b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
    return saida


def incremental(original, novos, trailer="/Root 1 0 R"):
    """Appends an update section that replaces or adds the objects {number: body}."""
    saida = bytearray(original)
    anterior = int(original.rsplit(b"startxref", 1)[1].split()[0])
    posicoes = {}
    for numero, corpo in sorted(novos.items()):
        posicoes[numero] = len(saida)
        saida += b"%d 0 obj\n" % numero + corpo.encode("latin-1") + b"\nendobj\n"
    xref = len(saida)
    saida += b"xref\n"
    for numero, p in sorted(posicoes.items()):
        saida += b"%d 1\n%010d 00000 n \n" % (numero, p)
    tamanho = max(max(posicoes) + 1, int(original.split(b"/Size ")[1].split()[0]))
    saida += b"trailer\n<< /Size %d /Prev %d " % (tamanho, anterior) + trailer.encode() + \
        b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
    return bytes(saida)


TEXTO = "BT /F1 12 Tf 72 720 Td (Pagina de teste) Tj ET"
FONTE_TT = "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 " \
           "/LastChar 126 /Encoding /WinAnsiEncoding >>"
FONTE_HELV = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"


def simples(paginas=1, pagina_extra="", catalogo_extra="", fonte=FONTE_HELV, extra=()):
    """Catalog, page tree, pages with one content stream each, a font and extra objects."""
    objetos = ["<< /Type /Catalog /Pages 2 0 R %s >>" % catalogo_extra, None, fonte]
    kids = []
    for i in range(paginas):
        n = len(objetos) + 1
        kids.append("%d 0 R" % n)
        objetos.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                       "/Resources << /Font << /F1 3 0 R >> >> %s >>" % (n + 1, pagina_extra))
        objetos.append(stream("", TEXTO))
    objetos[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), paginas)
    objetos.extend(extra)
    return pdf(objetos)


def herdados():
    """MediaBox, Resources and Rotate given only on the page-tree nodes."""
    return pdf([
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 2 /MediaBox [0 0 612 792] "
        "/Resources << /Font << /F1 6 0 R >> >> /Rotate 90 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /CropBox [10 10 600 780] >>",
        "<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Contents 7 0 R /Rotate 180 /MediaBox [0 0 842 595] >>",
        FONTE_HELV,
        stream("", TEXTO),
    ])


def conteudo_opcional():
    return simples(
        catalogo_extra="/OCProperties << /OCGs [6 0 R] /D << /Order [6 0 R] /ON [6 0 R] >> >>",
        pagina_extra="/Rotate 270",
        extra=["<< /Type /OCG /Name (Camada) >>"])


def assinatura():
    """An AcroForm with an empty signature field and a signed one."""
    return simples(
        catalogo_extra="/AcroForm << /Fields [6 0 R 7 0 R] /SigFlags 3 >>",
        extra=["<< /FT /Sig /T (Assinatura1) /Rect [0 0 0 0] /Subtype /Widget /P 4 0 R >>",
               "<< /FT /Sig /T (Assinatura2) /V 8 0 R >>",
               "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 10 20 30] /Contents <00ff> >>"])


def pdfa_declarado():
    xmp = ('<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
           '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
           'rdf:about="" xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/"><pdfaid:part>2</pdfaid:part>'
           '<pdfaid:conformance>B</pdfaid:conformance></rdf:Description></rdf:RDF></x:xmpmeta>'
           '<?xpacket end="w"?>')
    return simples(catalogo_extra="/Metadata 6 0 R",
                   extra=[stream("/Type /Metadata /Subtype /XML", xmp)])


def contornos():
    """Outline items and a link annotation already in the file."""
    return simples(
        paginas=2,
        catalogo_extra="/Outlines 8 0 R /PageMode /UseOutlines",
        pagina_extra="/Annots [10 0 R]",
        extra=["<< /Type /Outlines /First 9 0 R /Last 9 0 R /Count 1 >>",
               "<< /Title (Inicio) /Parent 8 0 R /Dest [4 0 R /XYZ 0 842 0] >>",
               "<< /Type /Annot /Subtype /Link /Rect [10 10 100 30] /Border [0 0 0] "
               "/Dest [6 0 R /Fit] >>"])


def qpdf(entrada, argumentos):
    with tempfile.TemporaryDirectory() as pasta:
        origem = os.path.join(pasta, "entrada.pdf")
        destino = os.path.join(pasta, "saida.pdf")
        with open(origem, "wb") as f:
            f.write(entrada)
        subprocess.run(["qpdf", *argumentos, "--", origem, destino], check=True)
        with open(destino, "rb") as f:
            return f.read()


def pdfs():
    base = simples(paginas=2, fonte=FONTE_TT)
    return {
        "tabela_classica.pdf": base,
        "stream_xref_streams_objetos.pdf": qpdf(base, ["--object-streams=generate"]),
        "atualizacao_incremental.pdf": incremental(
            base, {4: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 5 0 R "
                      "/Resources << /Font << /F1 3 0 R >> >> /Rotate 90 >>",
                   8: FONTE_HELV}),
        "atributos_herdados.pdf": herdados(),
        "conteudo_opcional.pdf": conteudo_opcional(),
        "campo_assinatura.pdf": assinatura(),
        "encriptado_senha_vazia.pdf": qpdf(base, ["--encrypt", "", "dono", "256"]),
        "pdfa_declarado.pdf": pdfa_declarado(),
        "marcadores_ligacoes.pdf": contornos(),
    }


def manifestos():
    carimbo = {"texto": "Doc. 1", "xMm": 180, "yMm": 280, "tamanhoPt": 10, "fonte": "Helvetica",
               "cor": "#c00000", "alinhamento": "direita", "ancora": "rodape"}
    completo = {
        "versao": 1, "saida": "/tmp/saida/final.pdf",
        "metadados": {"titulo": "Processo", "autor": "A", "assunto": "S",
                      "palavrasChave": ["a", "b"], "idioma": "pt-PT", "criador": "zavel"},
        "paginasBase": "/tmp/base.pdf",
        "paginas": [{"tipo": "base", "n": 1, "indiceBase": 0},
                    {"tipo": "externo", "n": 2, "ficheiro": "/tmp/externo.pdf",
                     "paginaOrigem": 0, "larguraMm": 210, "alturaMm": 297, "carimbo": carimbo}],
        "marcadores": [{"titulo": "Documento 1", "nivel": 1, "pagina": 2, "yMm": 10}],
        "ligacoesIndice": [{"paginaOrigem": 1, "retanguloMm": [20, 30, 100, 8],
                            "paginaDestino": 2}],
    }
    return {
        "completo.json": json.dumps(completo, ensure_ascii=False),
        "minimo.json": json.dumps({"versao": 1, "saida": "a.pdf", "metadados": {"titulo": "T"},
                                   "paginasBase": "b.pdf",
                                   "paginas": [{"tipo": "base", "n": 1, "indiceBase": 0}]}),
        "em_lista.json": '[1,"C:\\\\saida\\\\a.pdf",["T","","",[],"pt-PT","zavel"],"b.pdf",'
                         '[["base",1,0],["externo",2,"c.pdf",0,210,297,'
                         '["x",1,2,10,"Arial","","#000000","esquerda","margem"]]],'
                         '[["M",2,2,0]],[[1,[0,0,10,10],2]]]',
        "palavras_texto.json": json.dumps({**completo, "metadados": {
            "titulo": "Título", "palavrasChave": "uma, duas"}}, ensure_ascii=False),
        "invalido.json": json.dumps({**completo, "versao": 2, "paginas": []}),
    }


# Debian's fonts, cut to the glyphs of a short text so the seeds stay small: TrueType
# outlines, CFF outlines, and one font that keeps its layout and name tables.
FONTES = {
    "dejavu_sans.ttf": ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", []),
    "liberation_sans.ttf": ("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                            ["--layout-features=*"]),
    "nimbus_sans_cff.otf": ("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", []),
    "nimbus_roman_cff.otf": ("/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf", []),
}


def fontes():
    """Subsets made with fontTools (python3-fonttools), read back as bytes."""
    saida = {}
    with tempfile.TemporaryDirectory() as pasta:
        for nome, (origem, opcoes) in FONTES.items():
            destino = os.path.join(pasta, nome)
            subprocess.run(["/usr/bin/python3", "-m", "fontTools.subset", origem,
                            "--text=Olá, ação — 1 €", "--output-file=" + destino] + opcoes,
                           check=True)
            with open(destino, "rb") as f:
                saida[nome] = f.read()
    return saida


def escrever(pasta, nome, conteudo):
    os.makedirs(pasta, exist_ok=True)
    modo = "wb" if isinstance(conteudo, bytes) else "w"
    with open(os.path.join(pasta, nome), modo) as f:
        f.write(conteudo)


def main():
    for nome, conteudo in pdfs().items():
        escrever(SEMENTES_PDF, nome, conteudo)
    for nome, conteudo in manifestos().items():
        escrever(os.path.join(CORPUS, "manifesto"), nome, conteudo)
    for nome, conteudo in fontes().items():
        escrever(os.path.join(CORPUS, "fonte"), nome, conteudo)


if __name__ == "__main__":
    main()
