import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { PDFDict, PDFName } from 'pdf-lib';
import { type DocumentOptions, PdfDocument } from '../src/shared/pdf/document.ts';
import { formatMoney } from '../src/shared/pdf/format.ts';
import { wrapText } from '../src/shared/pdf/wrap.ts';
import { pdfText } from './pdf-text.ts';

describe('line breaking', () => {
  // One unit of width a character, so widths read as character counts.
  const cases: { name: string; text: string; width: number; lines: string[] }[] = [
    { name: 'a text that fits', text: 'Awa Diop', width: 10, lines: ['Awa Diop'] },
    { name: 'words over two lines', text: 'Numération formule sanguine', width: 12, lines: ['Numération', 'formule', 'sanguine'] },
    { name: 'a word longer than a line', text: 'Hydroxychloroquine 200', width: 8, lines: ['Hydroxyc', 'hloroqui', 'ne 200'] },
    { name: 'a hyphenated word split after its hyphen', text: 'avant le petit-déjeuner', width: 12, lines: ['avant le', 'petit-', 'déjeuner'] },
    { name: 'a hyphenated word whose pieces are too wide', text: 'anti-inflammatoire', width: 8, lines: ['anti-', 'inflamma', 'toire'] },
    { name: 'line feeds', text: 'Ligne un\n\nLigne trois', width: 20, lines: ['Ligne un', '', 'Ligne trois'] },
    { name: 'no-break spaces', text: 'Total 15\u202f000\u00a0F CFA', width: 12, lines: ['Total', '15\u202f000\u00a0F CFA'] },
    { name: 'accents in decomposed form kept whole', text: 'Nguye\u0302\u0303n', width: 3, lines: ['Ngu', 'ye\u0302\u0303n'] },
    { name: 'a width narrower than one character', text: 'ab', width: 0, lines: ['a', 'b'] },
    { name: 'an empty text', text: '', width: 10, lines: [''] },
  ];
  const measure = (text: string) => [...new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text)].length;
  for (const { name, text, width, lines } of cases) {
    it(name, () => {
      const wrapped = wrapText(text, width, measure);
      assert.deepEqual(wrapped, lines);
      // Every character is somewhere: only the blanks where lines break are gone.
      assert.equal(wrapped.join('').replace(/ /g, ''), text.replace(/[ \n]/g, ''));
    });
  }
});

const OPTIONS: DocumentOptions = {
  lang: 'fr',
  clinic: { name: 'Clinique Démo Korvel' },
  title: 'Relevé de compte',
  day: '2026-12-12',
  footer: 'Clinique Démo Korvel · PAT-2025-00001',
};

describe('printed documents', () => {
  it('prints names outside Latin-1 and signs such as ≥ and ≤, and marks what the font lacks', async () => {
    const pdf = await PdfDocument.create(OPTIONS);
    pdf.heading('Łukasz Nguyễn, Dvořák', 1);
    pdf.keyValues([['Référence', '≥ 3,5 et ≤ 5,5 mmol/L']]);
    pdf.table({ columns: [{ title: 'Patient', width: 1 }], rows: [['Ŋom Ελένη Ольга']] });
    pdf.paragraph('陈 Chen');
    const { pages } = await pdfText(await pdf.save());
    for (const text of ['Łukasz Nguyễn, Dvořák', '≥ 3,5 et ≤ 5,5 mmol/L', 'Ŋom Ελένη Ольга', '\uFFFD Chen']) {
      assert.ok(pages[0]!.includes(text), `${text} in ${JSON.stringify(pages[0])}`);
    }
  });

  it('copies and searches as printed, one glyph a character, without ligatures', async () => {
    const words = 'fiche confirmé, effet, fleur, affligé, office';
    const pdf = await PdfDocument.create(OPTIONS);
    pdf.heading(words, 1);
    pdf.paragraph(words);
    const { pages, glyphs } = await pdfText(await pdf.save());
    const drawn = pages[0]!.flatMap((text, index) => (text === words ? [glyphs[0]![index]!] : []));
    assert.equal(drawn.length, 2, `bold and regular in ${JSON.stringify(pages[0])}`);
    // A viewer that reads one character a glyph gets the same words.
    for (const piece of drawn) assert.deepEqual(piece, [...words]);
  });

  it('composes decomposed accents before printing', async () => {
    const pdf = await PdfDocument.create(OPTIONS);
    pdf.paragraph('Nguye\u0302\u0303n');
    assert.ok((await pdfText(await pdf.save())).pages[0]!.includes('Nguyễn'));
  });

  it('wraps long text instead of cutting it, in paragraphs and table cells', async () => {
    const words = Array.from({ length: 60 }, (_, index) => `mot${index}`);
    const cell = 'Consultation de cardiologie avec électrocardiogramme et échographie cardiaque de contrôle';
    const pdf = await PdfDocument.create(OPTIONS);
    pdf.paragraph(words.join(' '));
    pdf.table({ columns: [{ title: 'Description', width: 1 }, { title: 'Total', width: 3, align: 'right' }], rows: [[cell, '15 000 F CFA']] });
    const { pages } = await pdfText(await pdf.save());
    const paragraph = pages[0]!.filter((piece) => piece.startsWith('mot'));
    assert.ok(paragraph.length > 1, 'the paragraph takes several lines');
    assert.deepEqual(paragraph.join(' ').split(' '), words);
    const cellLines = pages[0]!.filter((piece) => cell.includes(piece));
    assert.ok(cellLines.length > 1, 'the cell takes several lines');
    assert.equal(cellLines.join(' '), cell);
  });

  it('numbers the pages, repeats the band and the table header, and keeps every row', async () => {
    const rows = Array.from({ length: 120 }, (_, index) => [`FAC-2026-${String(index + 1).padStart(5, '0')}`, `${index + 1} 000 F CFA`]);
    const pdf = await PdfDocument.create(OPTIONS);
    pdf.heading('Factures');
    pdf.table({ columns: [{ title: 'Numéro', width: 1 }, { title: 'Montant', width: 1, align: 'right' }], rows });
    const { pages } = await pdfText(await pdf.save());
    assert.ok(pages.length >= 3, `${pages.length} pages`);
    pages.forEach((pieces, index) => {
      assert.ok(pieces.includes(`Page ${index + 1} / ${pages.length}`), `page number on page ${index + 1}`);
      for (const piece of ['Clinique Démo Korvel', 'Relevé de compte', 'Édité le 12/12/2026', 'Numéro', 'Montant', OPTIONS.footer!]) {
        assert.ok(pieces.includes(piece), `${piece} on page ${index + 1}`);
      }
    });
    const printed = pages.flat().filter((piece) => piece.startsWith('FAC-'));
    assert.deepEqual(printed, rows.map(([number]) => number));
  });

  it('carries a cell taller than a page over to the next pages', async () => {
    const lines = Array.from({ length: 150 }, (_, index) => `ligne ${index}`);
    const pdf = await PdfDocument.create(OPTIONS);
    pdf.table({ columns: [{ title: 'Notes', width: 1 }], rows: [[lines.join('\n')]] });
    const { pages } = await pdfText(await pdf.save());
    assert.ok(pages.length >= 2);
    assert.deepEqual(pages.flat().filter((piece) => piece.startsWith('ligne')), lines);
  });

  for (const { lang, stamp, empty } of [
    { lang: 'fr' as const, stamp: 'Édité le 12/12/2026', empty: 'Aucune facture.' },
    { lang: 'en' as const, stamp: 'Issued on Dec 12, 2026', empty: 'No invoices.' },
  ]) {
    it(`speaks the request's language (${lang})`, async () => {
      const pdf = await PdfDocument.create({ ...OPTIONS, lang });
      pdf.table({ columns: [{ title: 'Total', width: 1 }], rows: [], empty });
      const { document, pages } = await pdfText(await pdf.save());
      assert.ok(pages[0]!.includes(stamp));
      assert.ok(pages[0]!.includes(empty));
      assert.ok(pages[0]!.includes('Page 1 / 1'));
      assert.equal(document.catalog.get(PDFName.of('Lang'))?.toString(), `(${lang === 'fr' ? 'fr-FR' : 'en-US'})`);
    });
  }

  it('sets its stamp on every page, and none without one', async () => {
    const rows = Array.from({ length: 80 }, (_, index) => [`ligne ${index}`]);
    const stamped = await PdfDocument.create(OPTIONS);
    stamped.stamp('BROUILLON');
    stamped.table({ columns: [{ title: 'Notes', width: 1 }], rows });
    const { pages } = await pdfText(await stamped.save());
    assert.ok(pages.length >= 2);
    for (const pieces of pages) assert.ok(pieces.includes('BROUILLON'), JSON.stringify(pieces.slice(0, 6)));
    const plain = await PdfDocument.create(OPTIONS);
    plain.table({ columns: [{ title: 'Notes', width: 1 }], rows });
    assert.ok(!(await pdfText(await plain.save())).pages.flat().includes('BROUILLON'));
  });

  it('sets a long clinic name smaller in the band rather than cutting it', async () => {
    const name = 'Centre Hospitalier Régional Universitaire de Ziguinchor — Service de Médecine Interne et de Cardiologie';
    const pdf = await PdfDocument.create({ ...OPTIONS, clinic: { name } });
    assert.ok((await pdfText(await pdf.save())).pages[0]!.includes(name));
  });

  it('draws a PNG logo in the band and leaves out what is not an image', async () => {
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');
    const images = async (logo: Uint8Array) => {
      const pdf = await PdfDocument.create({ ...OPTIONS, clinic: { name: 'Clinique', logo } });
      const { document } = await pdfText(await pdf.save());
      return document.getPages()[0]!.node.Resources()!.lookupMaybe(PDFName.of('XObject'), PDFDict)?.keys().length ?? 0;
    };
    assert.equal(await images(png), 1);
    assert.equal(await images(Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>')), 0);
  });

  it('makes the same bytes from the same content', async () => {
    const make = async () => {
      const pdf = await PdfDocument.create(OPTIONS);
      pdf.heading('Awa Diop', 1);
      pdf.totals([{ label: 'Solde dû', value: '62 300 F CFA', strong: true }]);
      return Buffer.from(await pdf.save());
    };
    assert.ok((await make()).equals(await make()));
  });
});

describe('printed amounts', () => {
  // Spaces of every width read as one, so the table shows the digits and their order.
  const plain = (text: string) => text.replace(/[\u00a0\u202f]/g, ' ');
  for (const [hundredths, currency, lang, printed] of [
    [8730000, 'XOF', 'fr', '87 300 F CFA'],
    [1331695, 'XOF', 'fr', '13 316,95 F CFA'],
    [1331695, 'XOF', 'en', 'F CFA 13,316.95'],
    [5, 'XOF', 'fr', '0,05 F CFA'],
    [8730000, 'EUR', 'en', '€87,300.00'],
    [-1050, 'EUR', 'fr', '-10,50 €'],
  ] as const) {
    it(`${hundredths} hundredths of ${currency} in ${lang}: ${printed}, never rounded`, () => {
      assert.equal(plain(formatMoney(hundredths, currency, lang)), printed);
    });
  }
});
