"""Prints the font descriptor a PDF should carry for a font file, read with fontTools.

One "key value..." line each: FontBBox, Ascent, Descent, CapHeight (scaled to 1000 units
per em, rounded half away from zero), ItalicAngle (degrees), and the style flags the font
itself decides: FixedPitch, Serif, Italic (1 or 0).
"""

import math
import sys

from fontTools.ttLib import TTFont


def arredondar(valor):
    return int(math.copysign(math.floor(abs(valor) + 0.5), valor))


def main(caminho):
    fonte = TTFont(caminho, fontNumber=0, lazy=True)
    head, hhea, post = fonte["head"], fonte["hhea"], fonte["post"]
    os2 = fonte["OS/2"] if "OS/2" in fonte else None
    escala = 1000.0 / head.unitsPerEm

    def em_mil(v):
        return arredondar(v * escala)

    # Layouts take OS/2's typographic metrics when the font asks (USE_TYPO_METRICS, version
    # 4 on); otherwise hhea's, then the typographic, then the Windows ones for a value of 0.
    tipograficas = os2 is not None and os2.version >= 4 and os2.fsSelection & 0x80
    if tipograficas:
        ascent, descent = os2.sTypoAscender, os2.sTypoDescender
    else:
        ascent = hhea.ascent or (os2.sTypoAscender if os2 else 0) or (os2.usWinAscent if os2 else 0)
        descent = (hhea.descent or (os2.sTypoDescender if os2 else 0)
                   or (-os2.usWinDescent if os2 else 0))
    maiusculas = ascent
    if os2 is not None and os2.version >= 2 and os2.sCapHeight > 0:
        maiusculas = os2.sCapHeight
    classe = (os2.sFamilyClass >> 8) if os2 is not None else 0
    italica = (post.italicAngle != 0 or head.macStyle & 2
               or (os2 is not None and os2.fsSelection & 1))

    print("FontBBox", em_mil(head.xMin), em_mil(head.yMin), em_mil(head.xMax), em_mil(head.yMax))
    print("Ascent", em_mil(ascent))
    print("Descent", em_mil(descent))
    print("CapHeight", em_mil(maiusculas))
    print("ItalicAngle", repr(float(post.italicAngle)))
    print("FixedPitch", int(post.isFixedPitch != 0))
    print("Serif", int(classe in (1, 2, 3, 4, 5, 7)))
    print("Italic", int(bool(italica)))


if __name__ == "__main__":
    main(sys.argv[1])
