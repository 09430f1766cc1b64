#!/usr/bin/env python3
"""The page boxes of a PDF and where its images are drawn, read with pypdf (not MuPDF).

Prints one JSON list, one object per page: "media", "trim", "bleed" (each
[x0, y0, x1, y1] in points; a box the page does not give is that of the PDF's
default, the MediaBox), "art" (or null) and "imagens", the rectangle of every image
drawn on the page (its unit square through the current transformation, form
XObjects followed), in the page's user space.

Usage: caixas_e_fotos.py FILE.pdf
"""
import json
import sys

import pypdf
from pypdf.generic import ContentStream


def multiplicar(m, n):
    a, b, c, d, e, f = m
    a2, b2, c2, d2, e2, f2 = n
    return [a * a2 + b * c2, a * b2 + b * d2, c * a2 + d * c2, c * b2 + d * d2,
            e * a2 + f * c2 + e2, e * b2 + f * d2 + f2]


def retangulo(m):
    pontos = [(m[4] + x * m[0] + y * m[2], m[5] + x * m[1] + y * m[3])
              for x, y in ((0, 0), (1, 0), (0, 1), (1, 1))]
    xs = [p[0] for p in pontos]
    ys = [p[1] for p in pontos]
    return [min(xs), min(ys), max(xs), max(ys)]


def imagens(conteudo, recursos, leitor, ctm, saida):
    recursos = recursos.get_object() if recursos is not None else {}
    xobjetos = recursos.get("/XObject", {})
    xobjetos = xobjetos.get_object() if hasattr(xobjetos, "get_object") else xobjetos
    pilha = []
    for operandos, operador in ContentStream(conteudo, leitor).operations:
        if operador == b"q":
            pilha.append(ctm)
        elif operador == b"Q":
            ctm = pilha.pop() if pilha else ctm
        elif operador == b"cm":
            ctm = multiplicar([float(v) for v in operandos], ctm)
        elif operador == b"Do":
            objeto = xobjetos[operandos[0]].get_object()
            if objeto.get("/Subtype") == "/Image":
                saida.append(retangulo(ctm))
            elif objeto.get("/Subtype") == "/Form":
                matriz = [float(v) for v in objeto.get("/Matrix", [1, 0, 0, 1, 0, 0])]
                imagens(objeto, objeto.get("/Resources"), leitor, multiplicar(matriz, ctm), saida)


def caixa(pagina, nome):
    valor = pagina.get(nome)
    return [float(v) for v in valor] if valor is not None else None


def main(caminho):
    leitor = pypdf.PdfReader(caminho)
    paginas = []
    for pagina in leitor.pages:
        media = caixa(pagina, "/MediaBox")
        desenhadas = []
        imagens(pagina.get_contents(), pagina.get("/Resources"), leitor, [1, 0, 0, 1, 0, 0],
                desenhadas)
        paginas.append({
            "media": media,
            "trim": caixa(pagina, "/TrimBox") or media,
            "bleed": caixa(pagina, "/BleedBox") or media,
            "art": caixa(pagina, "/ArtBox"),
            "imagens": desenhadas,
        })
    json.dump(paginas, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
