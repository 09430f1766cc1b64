#!/usr/bin/python3
"""Page design of an exported PDF, read back with pypdf (not our drawing code).

For every internal page (the cover, one picture over the whole page, is left out)
it walks the content stream, follows the transformation matrix through q/Q/cm and
takes the rectangle of every image drawn with Do. In a proof the photographs' codes
(text) and favourite boxes (form widgets) belong to their photograph's cell and to
the page's block.

Prints, per file: the share of the page the photographs cover (median and minimum,
a vertical panorama's own page apart), the gaps between neighbouring photographs
(one gutter per page and for the book), and the pages whose block is off centre.
Goals (bench/README.md): median >= 0.60, no page under 0.25, every multi-photo page
on one gutter, every block centred.

Usage: desenho_paginas.py ARQUIVO.pdf [ARQUIVO.pdf ...]   (--paginas lists each page)
"""
import statistics
import sys

from pypdf import PdfReader
from pypdf.generic import ContentStream

TOL = 0.5  # points: equal gaps, centred blocks
TOL_PROVA = 3.0  # a proof's block ends under its codes, inside the caption band


def multiplicar(a, b):
    return [a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
            a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]]


def imagens(pagina, leitor):
    """Rectangles (x0, y0, x1, y1) of the images drawn, PDF space (y up)."""
    recursos = pagina.get("/Resources")
    recursos = recursos.get_object() if recursos is not None else {}
    xobjetos = recursos.get("/XObject")
    xobjetos = xobjetos.get_object() if xobjetos is not None else {}
    conteudo = ContentStream(pagina.get_contents(), leitor)
    ctm, pilha, rets = [1, 0, 0, 1, 0, 0], [], []
    for operandos, operador in conteudo.operations:
        if operador == b"q":
            pilha.append(ctm)
        elif operador == b"Q":
            ctm = pilha.pop()
        elif operador == b"cm":
            ctm = multiplicar([float(v) for v in operandos], ctm)
        elif operador == b"Do":
            obj = xobjetos.get(operandos[0])
            if obj is None or obj.get_object().get("/Subtype") != "/Image":
                continue
            xs = [ctm[0] * u + ctm[2] * v + ctm[4] for u, v in ((0, 0), (1, 0), (0, 1), (1, 1))]
            ys = [ctm[1] * u + ctm[3] * v + ctm[5] for u, v in ((0, 0), (1, 0), (0, 1), (1, 1))]
            rets.append((min(xs), min(ys), max(xs), max(ys)))
    return rets


def legendas(pagina):
    """Extents of the codes and favourite boxes, PDF space."""
    extensoes = []

    def visitar(texto, cm, tm, fonte, tamanho):
        if not texto.strip():
            return
        m = multiplicar(tm, cm)
        escala = (m[2] ** 2 + m[3] ** 2) ** 0.5 or 1.0
        corpo = tamanho * escala
        extensoes.append((m[4], m[5] - 0.25 * corpo, m[4], m[5] + 0.75 * corpo))

    pagina.extract_text(visitor_text=visitar)
    anotacoes = pagina.get("/Annots")
    for anotacao in (anotacoes.get_object() if anotacoes is not None else []):
        a = anotacao.get_object()
        if a.get("/Subtype") == "/Widget":
            x0, y0, x1, y1 = (float(v) for v in a["/Rect"])
            extensoes.append((x0, y0, x1, y1))
    return extensoes


def vaos(celulas):
    """Gaps between facing neighbours: (horizontal gaps, vertical gaps)."""
    def sobre(a0, a1, b0, b1):
        return min(a1, b1) - max(a0, b0)

    def vaos_no_eixo(e):
        # e = 0: side by side (x across), e = 1: stacked (y down); boxes are top-down
        # (x0, y0, x1, y1); another box between the two means they are no neighbours
        o = 1 - e
        saida = []
        for a in celulas:
            for b in celulas:
                if a is b or sobre(a[o], a[o + 2], b[o], b[o + 2]) <= 1 or b[e] < a[e + 2] - 1:
                    continue
                faixa = (max(a[o], b[o]), min(a[o + 2], b[o + 2]))
                if not any(m is not a and m is not b and m[e] >= a[e + 2] - 1
                           and m[e + 2] <= b[e] + 1 and sobre(m[o], m[o + 2], *faixa) > 1
                           for m in celulas):
                    saida.append(b[e] - a[e + 2])
        return saida

    return vaos_no_eixo(0), vaos_no_eixo(1)


def medir(caminho, listar=False):
    leitor = PdfReader(caminho)
    prova = "Seleção" in str((leitor.metadata or {}).get("/Subject", ""))
    paginas = []
    for numero, pagina in enumerate(leitor.pages, 1):
        caixa = pagina.trimbox
        x0, y0 = float(caixa.left), float(caixa.bottom)
        W, H = float(caixa.width), float(caixa.height)
        # top-down, trimmed page coordinates
        def topo(r):
            return (r[0] - x0, H - (r[3] - y0), r[2] - x0, H - (r[1] - y0))
        fotos = [topo(r) for r in imagens(pagina, leitor)]
        fotos = [(max(0, a), max(0, b), min(W, c), min(H, d)) for a, b, c, d in fotos]
        if not fotos or any((c - a) * (d - b) > 0.95 * W * H for a, b, c, d in fotos):
            continue  # the cover
        area = sum((c - a) * (d - b) for a, b, c, d in fotos)
        bloco = [min(f[0] for f in fotos), min(f[1] for f in fotos),
                 max(f[2] for f in fotos), max(f[3] for f in fotos)]
        if prova:
            for e in legendas(pagina):
                t = topo(e)
                if any(f[0] - 1 <= t[0] <= f[2] + 1 and f[3] - 1 <= t[1] <= f[3] + 20 for f in fotos):
                    bloco = [min(bloco[0], t[0]), min(bloco[1], t[1]),
                             max(bloco[2], t[2]), max(bloco[3], t[3])]
        h, v = vaos(fotos)
        w0, h0 = fotos[0][2] - fotos[0][0], fotos[0][3] - fotos[0][1]
        paginas.append({
            "numero": numero,
            "n": len(fotos),
            "cobertura": area / (W * H),
            "panorama_vertical": len(fotos) == 1 and w0 / h0 <= 0.4,
            "h": h, "v": v,
            "desvio_x": abs(bloco[0] - (W - bloco[2])),
            "desvio_y": abs(bloco[1] - (H - bloco[3])),
        })
    return prova, paginas


def relatar(caminho, listar):
    prova, paginas = medir(caminho)
    if not paginas:
        print(f"{caminho}: nenhuma página interna")
        return
    cob = [p["cobertura"] for p in paginas]
    sem_pano = [p["cobertura"] for p in paginas if not p["panorama_vertical"]] or cob
    varias = [p for p in paginas if p["n"] > 1]
    # A proof's stacked photographs are a caption band further apart: the book's band is
    # the median difference, the same on every page when every cell keeps one.
    todos_h = [g for p in varias for g in p["h"]]
    todos_v = [g for p in varias for g in p["v"]]
    faixa = 0.0
    if prova and todos_h and todos_v:
        faixa = statistics.median(todos_v) - statistics.median(todos_h)
    uma = 0
    for p in varias:
        gaps = p["h"] + [g - faixa for g in p["v"]]
        p["dispersao"] = (max(gaps) - min(gaps)) if gaps else 0.0
        uma += p["dispersao"] <= TOL
    gaps_livro = todos_h + [g - faixa for g in todos_v]
    tol_y = TOL_PROVA if prova else TOL
    fora = [p for p in paginas if p["desvio_x"] > TOL or p["desvio_y"] > tol_y]
    print(f"{caminho} ({'prova' if prova else 'fotolivro'}): {len(paginas)} páginas internas")
    print(f"  cobertura da página: mediana {statistics.median(cob):.3f}, mínima "
          f"{min(sem_pano):.3f} (meta: mediana >= 0.60, nenhuma < 0.25 fora um panorama vertical)")
    if gaps_livro:
        extra = f"; faixa da legenda {faixa:.2f} pt nos vãos verticais" if prova else ""
        print(f"  medianiz: {uma} de {len(varias)} páginas de várias fotos com um só vão; no livro "
              f"de {min(gaps_livro):.2f} a {max(gaps_livro):.2f} pt, mediana "
              f"{statistics.median(gaps_livro) / 72 * 25.4:.2f} mm{extra}")
    print(f"  fora do centro: {len(fora)} de {len(paginas)} "
          f"(tolerância {TOL} pt; {tol_y} pt na vertical)"
          + (": " + ", ".join(f"p{p['numero']} ({p['desvio_x']:.1f}, {p['desvio_y']:.1f})"
                             for p in fora) if fora else ""))
    if listar:
        for p in paginas:
            print(f"    p{p['numero']:>3} {p['n']} fotos cobertura {p['cobertura']:.3f} "
                  f"vãos h {[round(g, 1) for g in p['h']]} v {[round(g, 1) for g in p['v']]} "
                  f"desvio {p['desvio_x']:.1f} {p['desvio_y']:.1f}")


if __name__ == "__main__":
    argumentos = sys.argv[1:]
    listar = "--paginas" in argumentos
    for caminho in [a for a in argumentos if a != "--paginas"]:
        relatar(caminho, listar)
