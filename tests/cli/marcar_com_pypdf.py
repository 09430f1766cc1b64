"""Ticks a proof's boxes and fills its text fields with pypdf's own form call,
as a client's script or a form service would: python3 marcar_com_pypdf.py
PROVA.pdf SAIDA.pdf 'CODIGO,CODIGO' 'campo=valor' ..."""
import sys

from pypdf import PdfReader, PdfWriter

entrada, saida, codigos, *textos = sys.argv[1:]
valores = {codigo: "/Favorita" for codigo in codigos.split(",") if codigo}
for texto in textos:
    campo, _, valor = texto.partition("=")
    valores[campo] = valor

escritor = PdfWriter()
escritor.append(PdfReader(entrada))
for pagina in escritor.pages:
    if "/Annots" in pagina:
        escritor.update_page_form_field_values(pagina, valores)
with open(saida, "wb") as arquivo:
    escritor.write(arquivo)
