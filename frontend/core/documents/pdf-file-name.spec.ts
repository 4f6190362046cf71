import { describe, expect, it } from 'vitest';

import { pdfFileName } from './pdf-file-name';

describe('pdfFileName', () => {
  it.each([
    // An accented letter and the space after it are one run, hence one "_".
    { name: 'Relevé de compte.PDF', expected: 'Relev_de_compte.pdf' },
    { name: 'facture 12/2025', expected: 'facture_12_2025.pdf' },
    { name: 'document.pdf', expected: 'document.pdf' },
    { name: 'rapport.Pdf', expected: 'rapport.pdf' },
    { name: '', expected: '.pdf' },
    { name: 'reçu n°7 — final.PDF', expected: 're_u_n_7_final.pdf' },
    { name: 'ordonnance_2025-03.v2', expected: 'ordonnance_2025-03.v2.pdf' },
    // Separators never survive, so the file stays directly in the documents folder.
    { name: '..\\..\\notes.pdf', expected: '.._.._notes.pdf' },
    { name: 'a/b\\c:d', expected: 'a_b_c_d.pdf' },
    { name: 'bilan.pdf.txt', expected: 'bilan.pdf.txt.pdf' },
    { name: 'bilan.pdf ', expected: 'bilan.pdf_.pdf' },
    { name: 'résultats.pdf.PDF', expected: 'r_sultats.pdf.pdf' },
    { name: 'pdf', expected: 'pdf.pdf' },
  ])('"$name" → "$expected"', ({ name, expected }) => {
    expect(pdfFileName(name)).toBe(expected);
  });
});
