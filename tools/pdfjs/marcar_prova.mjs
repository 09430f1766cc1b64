// Ticks boxes and fills the text fields of a proof the way a client's browser
// does: pdf.js opens the PDF, its annotation storage takes the values, and
// saveDocument writes them back (an incremental update, as pdf.js saves forms).
//   node marcar_prova.mjs PROVA.pdf SAIDA.pdf 'CODIGO,CODIGO' 'campo=valor' ...
import {readFileSync, writeFileSync} from 'node:fs';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';

const [entrada, saida, codigos, ...textos] = process.argv.slice(2);
const marcar = new Set((codigos ?? '').split(',').filter(Boolean));
const valores =
    new Map(textos.map((t) => [t.slice(0, t.indexOf('=')), t.slice(t.indexOf('=') + 1)]));

const documento = await pdfjs.getDocument({data: new Uint8Array(readFileSync(entrada))}).promise;
const vistos = new Set();
for (let n = 1; n <= documento.numPages; ++n) {
    const pagina = await documento.getPage(n);
    for (const anotacao of await pagina.getAnnotations()) {
        if (anotacao.fieldType === 'Btn' && anotacao.checkBox && marcar.has(anotacao.fieldName)) {
            documento.annotationStorage.setValue(anotacao.id, {value: true});
            vistos.add(anotacao.fieldName);
        } else if (anotacao.fieldType === 'Tx' && valores.has(anotacao.fieldName)) {
            documento.annotationStorage.setValue(
                anotacao.id, {value: valores.get(anotacao.fieldName)});
            vistos.add(anotacao.fieldName);
        }
    }
}
writeFileSync(saida, await documento.saveDocument());
console.log(`${vistos.size} campos preenchidos`);
