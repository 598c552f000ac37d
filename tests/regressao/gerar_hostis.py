#!/usr/bin/env python3
"""Writes the hand-made hostile inputs (the files are committed): the PDFs once into
tests/regressao/hostis_pdf/ (each PDF target names the ones it takes in its list
tests/regressao/<target>.lista), the JSON into tests/regressao/<target>/.

Each shape must cost bounded time and memory at every entry point: deep nesting, reference
chains, page trees that loop, absurd declared lengths and sizes, a stream that inflates to
1 GiB, and JSON nested a hundred thousand levels.
"""
import os
import sys
import zlib

AQUI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(AQUI, "..", "..", "fuzz"))
from gerar_corpus import pdf, qpdf  # noqa: E402

PAGINA = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] %s >>"


def com_pagina(extra_catalogo="", extra_pagina="", outros=()):
    return pdf(["<< /Type /Catalog /Pages 2 0 R %s >>" % extra_catalogo,
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", PAGINA % extra_pagina, *outros])


def bomba():
    # 1 GiB of zeros deflated twice: about 2 KB in the file.
    compressor = zlib.compressobj(9)
    uma = b"".join(compressor.compress(b"\0" * (1 << 24)) for _ in range(64)) + compressor.flush()
    duas = zlib.compress(uma, 9)
    corpo = b"<< /Filter [/FlateDecode /FlateDecode] /Length %d >>\nstream\n" % len(duas) + \
        duas + b"\nendstream"
    return com_pagina("/Metadata 4 0 R", "/Contents 4 0 R", [corpo])


def arvore_funda(niveis=30000):
    """A chain of page-tree nodes (qpdf lists pages recursively), in object streams."""
    objetos = ["<< /Type /Catalog /Pages 2 0 R >>"]
    objetos += ["<</Type/Pages/Kids[%d 0 R]/Count 1>>" % (k + 1) for k in range(2, niveis + 2)]
    objetos.append(PAGINA.replace("2 0 R", "%d 0 R" % (niveis + 1)) % "")
    return qpdf(pdf(objetos), ["--object-streams=generate"])


def pdfs():
    cadeia = ["<< /Proximo %d 0 R /Type /Sig >>" % (i + 5) for i in range(1000)]
    return {
        "arvore_em_ciclo.pdf": pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
                                    PAGINA % ""]),
        "arvore_no_volta_a_raiz.pdf": pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [4 0 R] /Count 2 >>",
                                           PAGINA % "",
                                           "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 3 0 R] >>"]),
        "pai_em_ciclo.pdf": pdf(["<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 4 0 R >>",
                                 "<< /Type /Page /Parent 2 0 R >>",
                                 "<< /Type /Pages /Parent 2 0 R >>"]),
        "comprimento_enorme.pdf": com_pagina("/Metadata 4 0 R", "/Contents 4 0 R",
                                             ["<< /Length 99999999999 >>\nstream\nabc\nendstream"]),
        "size_enorme.pdf": com_pagina().replace(b"/Size 4", b"/Size 2000000000"),
        "aninhamento_profundo.pdf": com_pagina("/X " + "[" * 5000 + "]" * 5000),
        "cadeia_de_referencias.pdf": com_pagina("/Cadeia 4 0 R", "", cadeia),
        "inflacao_1gib.pdf": bomba(),
        "fontes_repetidas.pdf": com_pagina(
            "", "/Resources << /Font << %s >> >>" % " ".join("/F%d 4 0 R" % i for i in range(50)),
            ["<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans >>"]),
    }


def escrever(pasta, nome, conteudo):
    os.makedirs(pasta, exist_ok=True)
    with open(os.path.join(pasta, nome), "wb") as f:
        f.write(conteudo)


def main():
    for nome, conteudo in pdfs().items():
        escrever(os.path.join(AQUI, "hostis_pdf"), "hostil_" + nome, conteudo)
    escrever(os.path.join(AQUI, "hostis_pdf"), "hostil_arvore_funda.pdf", arvore_funda())
    fundo = 100000
    escrever(os.path.join(AQUI, "manifesto"), "hostil_aninhamento_profundo.json",
             ('{"versao":1,"saida":"a.pdf","metadados":{"titulo":"T"},"paginasBase":"b.pdf",'
              '"paginas":' + "[" * fundo + "]" * fundo + "}").encode())
    escrever(os.path.join(AQUI, "peca_payload"), "hostil_aninhamento_profundo.json",
             ('{"titulo":"T","destino":"p.pdf","folhas":' + "[" * fundo + "]" * fundo +
              "}").encode())


if __name__ == "__main__":
    main()
