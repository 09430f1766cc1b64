#!/usr/bin/env python3
"""A prepress check of a PDF/X-4 file, read through qpdf's JSON (not MuPDF).

Prints one line per defect and exits 1 when there is any, 0 when the file holds:
PDF 1.6 and a document ID; GTS_PDFXVersion "PDF/X-4" in the document information
and in its XMP metadata, with the title and dates matching; Trapped False; one
GTS_PDFX output intent whose profile is an output-class ICC profile of as many
channels as it says; on every page MediaBox ⊇ BleedBox ⊇ TrimBox, no ArtBox and
the sRGB DefaultRGB; no image in DeviceRGB; every font embedded.

Usage: prepress_pdfx.py FILE.pdf
"""
import base64
import json
import re
import subprocess
import sys


def carregar(caminho):
    saida = subprocess.run(
        ["qpdf", "--json=2", "--json-stream-data=inline", "--decode-level=generalized", caminho],
        check=True, capture_output=True, text=True).stdout
    dados = json.loads(saida)["qpdf"]
    return dados[0], dados[1]


def texto(valor):
    if isinstance(valor, str) and valor.startswith("u:"):
        return valor[2:]
    return valor


def main(caminho):
    topo, objetos = carregar(caminho)
    defeitos = []

    def obj(ref):
        return objetos.get("obj:" + ref, {}) if isinstance(ref, str) and ref.endswith(" R") else {}

    def valor(ref):
        return obj(ref).get("value", ref) if isinstance(ref, str) else ref

    def stream(ref):
        return obj(ref).get("stream", {})

    if topo.get("pdfversion") != "1.6":
        defeitos.append("versão do PDF %s, não 1.6" % topo.get("pdfversion"))
    trailer = objetos["trailer"]["value"]
    ids = trailer.get("/ID", [])
    if len(ids) != 2 or any(len(i) != 2 + 32 for i in ids):
        defeitos.append("sem o ID do documento: %r" % ids)
    info = valor(trailer.get("/Info"))
    raiz = valor(trailer["/Root"])

    if texto(info.get("/GTS_PDFXVersion")) != "PDF/X-4":
        defeitos.append("Info sem GTS_PDFXVersion PDF/X-4")
    if info.get("/Trapped") != "/False":
        defeitos.append("Trapped não é False: %r" % info.get("/Trapped"))
    for chave in ("/Title", "/CreationDate", "/ModDate"):
        if not texto(info.get(chave)):
            defeitos.append("Info sem %s" % chave)

    metadados = stream(raiz.get("/Metadata"))
    if metadados.get("dict", {}).get("/Subtype") != "/XML":
        defeitos.append("sem metadados XMP")
    xmp = base64.b64decode(metadados.get("data", "")).decode("utf-8", "replace")
    if "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>" not in xmp:
        defeitos.append("XMP sem pdfxid:GTS_PDFXVersion PDF/X-4")
    titulo = texto(info.get("/Title", "")).replace("&", "&amp;").replace("<", "&lt;")
    if '<rdf:li xml:lang="x-default">%s</rdf:li>' % titulo not in xmp:
        defeitos.append("dc:title do XMP não é o título %r" % titulo)
    criacao = re.search(r"<xmp:CreateDate>(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)", xmp)
    data_info = re.match(r"D:(\d{14})", texto(info.get("/CreationDate", "")))
    if not criacao or not data_info or "".join(criacao.groups()) != data_info.group(1):
        defeitos.append("xmp:CreateDate não é a CreationDate")
    for chave in ("xmp:ModifyDate", "pdf:Producer", "pdf:Trapped>False", "xmpMM:DocumentID"):
        if "<" + chave not in xmp:
            defeitos.append("XMP sem %s" % chave)

    intencoes = [valor(i) for i in raiz.get("/OutputIntents", [])]
    pdfx = [i for i in intencoes if i.get("/S") == "/GTS_PDFX"]
    if len(pdfx) != 1:
        defeitos.append("%d intenções de saída GTS_PDFX" % len(pdfx))
    else:
        perfil = stream(pdfx[0].get("/DestOutputProfile"))
        icc = base64.b64decode(perfil.get("data", ""))
        canais = {b"CMYK": 4, b"RGB ": 3, b"GRAY": 1}.get(icc[16:20], 0)
        if icc[12:16] != b"prtr":
            defeitos.append("o perfil da intenção de saída é da classe %r, não de saída" % icc[12:16])
        if canais == 0 or perfil.get("dict", {}).get("/N") != canais:
            defeitos.append("perfil de %r declarado com N %r" % (icc[16:20], perfil.get("dict", {}).get("/N")))
        if not texto(pdfx[0].get("/OutputConditionIdentifier")):
            defeitos.append("intenção de saída sem OutputConditionIdentifier")

    def dentro(fora, caixa):
        return (fora[0] <= caixa[0] + 1e-3 and fora[1] <= caixa[1] + 1e-3 and
                fora[2] + 1e-3 >= caixa[2] and fora[3] + 1e-3 >= caixa[3])

    def paginas(no):
        no = valor(no)
        if no.get("/Type") == "/Page":
            yield no
        for filho in no.get("/Kids", []):
            yield from paginas(filho)

    for n, pagina in enumerate(paginas(raiz["/Pages"]), 1):
        midia, sangria, corte = (pagina.get(c) for c in ("/MediaBox", "/BleedBox", "/TrimBox"))
        if not (midia and sangria and corte):
            defeitos.append("página %d sem MediaBox, BleedBox ou TrimBox" % n)
        elif not (dentro(midia, sangria) and dentro(sangria, corte)):
            defeitos.append("página %d: caixas fora de ordem %r %r %r" % (n, midia, sangria, corte))
        if "/ArtBox" in pagina:
            defeitos.append("página %d com ArtBox" % n)
        recursos = valor(pagina.get("/Resources", {}))
        espacos = valor(recursos.get("/ColorSpace", {}))
        if "/ICCBased" not in json.dumps(valor(espacos.get("/DefaultRGB"))):
            defeitos.append("página %d sem DefaultRGB sRGB" % n)

    for ref, item in objetos.items():
        if not ref.startswith("obj:") or "stream" not in item:
            continue
        dicionario = item["stream"]["dict"]
        if dicionario.get("/Subtype") == "/Image" and dicionario.get("/ColorSpace") == "/DeviceRGB":
            defeitos.append("imagem %s em DeviceRGB" % ref[4:])
    for ref, item in objetos.items():
        dicionario = item.get("value") if isinstance(item, dict) else None
        if not isinstance(dicionario, dict) or dicionario.get("/Type") != "/FontDescriptor":
            continue
        if not any(k in dicionario for k in ("/FontFile", "/FontFile2", "/FontFile3")):
            defeitos.append("fonte não embutida: %s" % dicionario.get("/FontName"))

    for defeito in defeitos:
        print(defeito)
    return 1 if defeitos else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
