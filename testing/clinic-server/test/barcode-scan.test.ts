import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { GS, gs1Date, gtinKey, parseScanCode, sameGtin } from '../src/pharmacy/barcode-scan.ts';

const GTIN = '03400930000120';

describe('reading a scanned code', () => {
  const read: { label: string; code: string; gtin: string; batch?: string; expiry?: string | null; serial?: string }[] = [
    { label: 'an EAN-13', code: '3400930000120', gtin: '3400930000120' },
    { label: 'an EAN-8', code: '61804527', gtin: '61804527' },
    { label: 'a GTIN-14', code: GTIN, gtin: GTIN },
    { label: 'a product code typed with blanks', code: '3 400 930 000 120', gtin: '3400930000120' },
    { label: 'a Data Matrix: FNC1 as GS, batch ended by GS, then the expiry', code: `${GS}01${GTIN}10AMX+2291${GS}17280331`, gtin: GTIN, batch: 'AMX+2291', expiry: '2028-03-31' },
    { label: 'the expiry first, the batch last', code: `${GS}01${GTIN}1728033110L77`, gtin: GTIN, batch: 'L77', expiry: '2028-03-31' },
    { label: 'a GS1-128 as the camera reads it, FNC1 dropped, batch last', code: `01${GTIN}1727113010B-2207/X`, gtin: GTIN, batch: 'B-2207/X', expiry: '2027-11-30' },
    { label: 'day 00: the end of the month', code: `${GS}01${GTIN}17280200`, gtin: GTIN, expiry: '2028-02-29' },
    { label: 'day 00 of a February outside a leap year', code: `${GS}01${GTIN}17270200`, gtin: GTIN, expiry: '2027-02-28' },
    { label: 'the GS1 DataMatrix identifier', code: `]d201${GTIN}10LOT1`, gtin: GTIN, batch: 'LOT1' },
    { label: 'the GS1-128 identifier', code: `]C101${GTIN}17291231`, gtin: GTIN, expiry: '2029-12-31' },
    { label: 'the GS1 QR identifier', code: `]Q301${GTIN}`, gtin: GTIN },
    { label: 'a production date, dropped', code: `${GS}01${GTIN}11250115${GS}17280131`, gtin: GTIN, expiry: '2028-01-31' },
    { label: 'a serial number ended by GS', code: `${GS}01${GTIN}21SN0042${GS}10B7`, gtin: GTIN, batch: 'B7', serial: 'SN0042' },
    { label: 'a trailing GS', code: `${GS}01${GTIN}10B7${GS}`, gtin: GTIN, batch: 'B7' },
  ];
  for (const { label, code, gtin, batch = '', expiry = null, serial = '' } of read) {
    it(`reads ${label}`, () => {
      assert.deepEqual(parseScanCode(code), { gtin, batch_number: batch, expiry_date: expiry, serial_number: serial });
    });
  }

  const refused: { label: string; code: string }[] = [
    { label: 'nothing', code: '' },
    { label: 'blanks', code: '   ' },
    { label: '7 digits', code: '1234567' },
    { label: 'a word', code: 'ABCDEFGH' },
    { label: 'a product code with a letter', code: '340093A000120' },
    { label: 'an element string without a product code', code: `${GS}10B7${GS}17280331` },
    { label: 'a product code one digit short', code: `${GS}01034009300001217280331` },
    { label: 'an identifier this server does not read', code: `${GS}01${GTIN}240ABC` },
    { label: 'a month 13', code: `${GS}01${GTIN}17281331` },
    { label: 'a 30 February', code: `${GS}01${GTIN}17280230` },
    { label: 'an expiry of five digits', code: `${GS}01${GTIN}1728033` },
    { label: 'an empty batch', code: `${GS}01${GTIN}10${GS}17280331` },
    { label: 'a batch of 21 characters', code: `${GS}01${GTIN}10ABCDEFGHIJKLMNOPQRSTU` },
    { label: 'a batch holding a blank', code: `${GS}01${GTIN}10AB 12` },
    { label: 'a product code given twice', code: `${GS}01${GTIN}01${GTIN}` },
    { label: 'an identifier other than GS1', code: `]E001${GTIN}` },
  ];
  for (const { label, code } of refused) {
    it(`refuses ${label}`, () => {
      assert.equal(parseScanCode(code), null);
    });
  }
});

describe('GS1 dates', () => {
  const cases: [string, string | null][] = [
    ['280331', '2028-03-31'],
    ['240200', '2024-02-29'],
    ['261100', '2026-11-30'],
    ['991231', '2099-12-31'],
    ['280000', null],
    ['280432', null],
    ['2804', null],
  ];
  for (const [text, day] of cases) {
    it(`${text} → ${day}`, () => assert.equal(gs1Date(text), day));
  }
});

describe('comparing product codes', () => {
  const cases: [string, string, boolean][] = [
    ['3400930000120', '03400930000120', true],
    ['3 400 930 000 120', '03400930000120', true],
    ['00061804527', '61804527', true],
    ['3400930000120', '3400930000137', false],
    ['', '', false],
    ['000', '0', false],
    ['   ', '03400930000120', false],
    ['ABC', 'ABC', false],
  ];
  for (const [a, b, same] of cases) {
    it(`"${a}" and "${b}": ${same ? 'the same product' : 'not the same'}`, () => {
      assert.equal(sameGtin(a, b), same);
      assert.equal(sameGtin(b, a), same);
    });
  }

  it('keys a product code by its digits without leading zeros', () => {
    assert.deepEqual(['03400930000120', ' 0 3400 930000120 ', '0', 'x1'].map(gtinKey), ['3400930000120', '3400930000120', null, null]);
  });
});
