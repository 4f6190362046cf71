import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { formatMoney } from '../core/money/format-money';
import { en } from '../i18n/en';
import { fr } from '../i18n/fr';
import {
  INVOICE_STATUS_LABELS,
  Invoice,
  LineModel,
  applySaleUnit,
  chooseMedication,
  emptyLine,
  estimateTotals,
  invoiceBody,
  invoiceDialogRights,
  invoiceModel,
  invoicePdfName,
  invoiceStatus,
  isLocked,
  isSettled,
  lockNoticeKey,
  rateToPercent,
  scanMedication,
  showsBalanceDue,
  stockHint,
} from './invoice';
import { CEFTRIAXONE, PARACETAMOL } from './medication.testing';

const BOX_OF_20 = 'Paracétamol 500 mg — boîte de 20 comprimé';
const TABLET = 'Paracétamol 500 mg (comprimé)';
const VIAL = 'Ceftriaxone 1 g injectable (flacon)';

function line(fields: Partial<LineModel>): LineModel {
  return { ...emptyLine(), ...fields };
}

const SAVED: Invoice = {
  id: 12,
  number: 'FAC-2026-00012',
  status: 'issued',
  patient: 3,
  patient_display: 'Awa Diop (P-0003)',
  doctor: null,
  issue_date: '2026-12-13',
  currency: 'XOF',
  lines: [
    {
      id: 40,
      description: BOX_OF_20,
      quantity: 2,
      unit_price: '450.00',
      medication: 4,
      sale_unit: 'pack',
      line_total: '900.00',
      stock_quantity: 40,
    },
  ],
  total_amount: '900.00',
  vat_amount: '137.29',
  vat_rate: '0.18',
  amount_paid: '0.00',
  balance_due: '900.00',
};

describe('invoice rules', () => {
  let transloco: TranslocoService;

  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })] });
    transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setTranslation(en, 'en');
    transloco.setActiveLang('fr');
  });

  it.each([
    { rate: '0.18', percent: 18 },
    { rate: 0.055, percent: 5.5 },
    { rate: '0.1925', percent: 19.25 },
    { rate: 0.07, percent: 7 }, // 0.07 × 100 is 7.000000000000001 in floating point
    { rate: null, percent: 0 },
    { rate: undefined, percent: 0 },
    { rate: '', percent: 0 },
    { rate: 'abc', percent: 0 },
  ])('rateToPercent($rate) is $percent', ({ rate, percent }) => {
    expect(rateToPercent(rate)).toBe(percent);
  });

  it.each([
    { balance: '0.00', settled: true },
    { balance: '12500.00', settled: false },
    { balance: '0', settled: false }, // compared as text: only the server's own "0.00" settles
    { balance: '0.0', settled: false },
  ])('a balance of "$balance" settled: $settled', ({ balance, settled }) => {
    expect(isSettled({ balance_due: balance })).toBe(settled);
  });

  it('reads an invoice not loaded yet as an unlocked draft', () => {
    expect(invoiceStatus(null)).toBe('draft');
    expect(isLocked(invoiceStatus(undefined))).toBe(false);
    expect(isSettled(null)).toBe(false);
  });

  it.each([
    { status: 'draft', locked: false, notice: null },
    { status: 'issued', locked: false, notice: null },
    { status: 'pending_payment', locked: false, notice: null },
    { status: 'paid', locked: true, notice: 'Cette facture est payée et ne peut plus être modifiée.' },
    { status: 'cancelled', locked: true, notice: 'Cette facture est annulée et ne peut plus être modifiée.' },
  ])('$status: locked $locked', ({ status, locked, notice }) => {
    expect(isLocked(status)).toBe(locked);
    const key = lockNoticeKey(status);
    expect(key && transloco.translate(key)).toBe(notice);
  });

  it('labels the statuses in the filter order, in each language', () => {
    expect(Object.entries(INVOICE_STATUS_LABELS)).toEqual([
      ['draft', 'Brouillon'],
      ['issued', 'Émise'],
      ['pending_payment', 'Paiement partiel'],
      ['paid', 'Payée'],
      ['cancelled', 'Annulée'],
    ]);
    transloco.setActiveLang('en');
    expect(Object.values(INVOICE_STATUS_LABELS)).toEqual(['Draft', 'Issued', 'Partially paid', 'Paid', 'Cancelled']);
  });

  it.each([
    { status: 'draft', balance: '900.00', shown: false },
    { status: 'cancelled', balance: '900.00', shown: false },
    { status: 'issued', balance: '0.00', shown: false },
    { status: 'paid', balance: '0.00', shown: false },
    { status: 'issued', balance: '900.00', shown: true },
    { status: 'pending_payment', balance: '400.00', shown: true },
  ])('the due line of an invoice $status owing $balance shows: $shown', ({ status, balance, shown }) => {
    expect(showsBalanceDue({ status: status as Invoice['status'], balance_due: balance })).toBe(shown);
  });

  it.each([
    { number: 'FAC-2026-00012', name: 'FAC-2026-00012.pdf' },
    { number: null, name: undefined }, // a draft cancelled before issue: the default name, never "null.pdf"
    { number: '', name: undefined },
  ])('the PDF of invoice $number is named $name', ({ number, name }) => {
    expect(invoicePdfName({ number })).toBe(name);
  });

  describe('who may do what in the dialog', () => {
    it.each([
      // A new invoice: whoever may create fills it.
      { roles: ['secretary'], status: null, exists: false, editable: true, issue: false, cancel: false, record: false, restricted: false },
      // After the save a secretary only reads it.
      { roles: ['secretary'], status: 'draft', exists: true, editable: false, issue: false, cancel: false, record: false, restricted: true },
      { roles: ['accountant'], status: 'draft', exists: true, editable: true, issue: true, cancel: false, record: false, restricted: false },
      { roles: ['accountant'], status: 'pending_payment', exists: true, editable: true, issue: false, cancel: false, record: false, restricted: false },
      { roles: ['clinic_admin'], status: 'draft', exists: true, editable: true, issue: true, cancel: true, record: false, restricted: false },
      { roles: ['clinic_admin'], status: 'issued', exists: true, editable: true, issue: false, cancel: true, record: false, restricted: false },
      { roles: ['clinic_admin'], status: 'pending_payment', exists: true, editable: true, issue: false, cancel: true, record: false, restricted: false },
      { roles: ['clinic_admin'], status: 'paid', exists: true, editable: false, issue: false, cancel: false, record: false, restricted: false },
      { roles: ['clinic_admin'], status: 'cancelled', exists: true, editable: false, issue: false, cancel: false, record: false, restricted: false },
      { roles: ['doctor'], status: 'issued', exists: true, editable: false, issue: false, cancel: false, record: true, restricted: true },
      { roles: ['doctor'], status: 'paid', exists: true, editable: false, issue: false, cancel: false, record: true, restricted: false },
    ])('$roles on $status (exists: $exists)', ({ roles, status, exists, editable, issue, cancel, record, restricted }) => {
      const invoice = status === null ? null : { ...SAVED, status: status as Invoice['status'] };
      expect(invoiceDialogRights(roles, invoice, exists)).toEqual({ editable, issue, cancel, medicalRecord: record, restricted });
    });
  });

  describe('lines and medications', () => {
    it.each([
      {
        label: 'a packaged medication by the pack takes the pack description and price',
        start: line({ description: 'typed by hand', quantity: 3 }),
        medication: PARACETAMOL,
        unit: 'pack' as const,
        expected: line({ description: BOX_OF_20, quantity: 3, unit_price: 450, sale_unit: 'pack' }),
      },
      {
        label: 'the same medication by the unit takes the unit description and price',
        start: line({ description: BOX_OF_20, quantity: 3, unit_price: 450, sale_unit: 'pack' }),
        medication: PARACETAMOL,
        unit: 'unit' as const,
        expected: line({ description: TABLET, quantity: 3, unit_price: 25, sale_unit: 'unit' }),
      },
      {
        label: 'a medication without packs asked by the pack is sold by its unit price',
        start: line({}),
        medication: CEFTRIAXONE,
        unit: 'pack' as const,
        expected: line({ description: VIAL, unit_price: 1500, sale_unit: 'pack' }),
      },
      {
        label: 'no medication keeps description and price and sells by the unit',
        start: line({ description: BOX_OF_20, quantity: 2, unit_price: 450, sale_unit: 'pack' }),
        medication: null,
        unit: 'pack' as const,
        expected: line({ description: BOX_OF_20, quantity: 2, unit_price: 450, sale_unit: 'unit' }),
      },
    ])('applySaleUnit: $label', ({ start, medication, unit, expected }) => {
      expect(applySaleUnit(start, medication, unit)).toEqual(expected);
    });

    it.each([
      { medication: PARACETAMOL, expected: line({ medication: 4, description: BOX_OF_20, unit_price: 450, sale_unit: 'pack' }) },
      { medication: CEFTRIAXONE, expected: line({ medication: 9, description: VIAL, unit_price: 1500, sale_unit: 'unit' }) },
      { medication: null, expected: line({ medication: null, description: BOX_OF_20, unit_price: 450, sale_unit: 'unit' }) },
    ])('choosing $medication.name sells it by its default unit', ({ medication, expected }) => {
      const start = [line({ medication: 4, description: BOX_OF_20, unit_price: 450, sale_unit: 'pack' }), line({ description: 'Consultation' })];
      const lines = chooseMedication(start, 0, medication);
      expect(lines[0]).toEqual(expected);
      expect(lines[1]).toBe(start[1]);
    });

    const packLine = line({ medication: 4, description: BOX_OF_20, quantity: 1, unit_price: 450, sale_unit: 'pack' });
    it.each([
      {
        label: 'the same box again adds one to its quantity',
        lines: [packLine],
        scanned: PARACETAMOL,
        expected: [{ ...packLine, quantity: 2 }],
      },
      {
        label: 'a quantity held as text is counted, not joined',
        lines: [{ ...packLine, quantity: '2' }],
        scanned: PARACETAMOL,
        expected: [{ ...packLine, quantity: 3 }],
      },
      {
        label: 'the same medication sold by the unit gets a line of its own by the pack',
        lines: [line({ medication: 4, description: TABLET, quantity: 5, unit_price: 25 })],
        scanned: PARACETAMOL,
        expected: [line({ medication: 4, description: TABLET, quantity: 5, unit_price: 25 }), packLine],
      },
      {
        label: 'an empty first line is filled rather than a line added',
        lines: [line({ description: '   ', quantity: 4 }), line({ description: 'Consultation', unit_price: 5000 })],
        scanned: CEFTRIAXONE,
        expected: [
          line({ medication: 9, description: VIAL, quantity: 1, unit_price: 1500 }),
          line({ description: 'Consultation', unit_price: 5000 }),
        ],
      },
      {
        label: 'a service line with a description is left alone',
        lines: [line({ description: 'Consultation', unit_price: 5000 })],
        scanned: CEFTRIAXONE,
        expected: [line({ description: 'Consultation', unit_price: 5000 }), line({ medication: 9, description: VIAL, unit_price: 1500 })],
      },
    ])('scanMedication: $label', ({ lines, scanned, expected }) => {
      const before = structuredClone(lines);
      expect(scanMedication(lines, scanned)).toEqual(expected);
      expect(lines).toEqual(before);
    });

    it.each([
      { medication: PARACETAMOL, text: 'Stock disponible : 2 × boîte + 5 × comprimé' },
      { medication: { ...PARACETAMOL, current_stock: 0 }, text: 'Stock disponible : 0 comprimé' },
      { medication: CEFTRIAXONE, text: 'Stock disponible : 12 flacon' },
    ])('the stock hint of $medication.name with $medication.current_stock in stock', ({ medication, text }) => {
      expect(stockHint(medication)).toBe(text);
    });
  });

  describe('the estimate of a new invoice', () => {
    it.each([
      { lines: [{ quantity: 1, unit_price: 1180 }], rate: 0.18, fr: ['1 180 F CFA', '180 F CFA'], percent: 18 },
      { lines: [{ quantity: 1, unit_price: 10000 }], rate: '0.18', fr: ['10 000 F CFA', '1 525,42 F CFA'], percent: 18 },
      { lines: [{ quantity: 2, unit_price: 5900 }], rate: '0.18', fr: ['11 800 F CFA', '1 800 F CFA'], percent: 18 },
      // Texts and cleared fields count as what they hold, nothing for nothing.
      { lines: [{ quantity: '3', unit_price: '0.1' }, { quantity: null, unit_price: 99 }, { quantity: 2, unit_price: 'x' }], rate: 0, fr: ['0,30 F CFA', '0 F CFA'], percent: 0 },
      { lines: [{ quantity: 3, unit_price: 333.33 }], rate: 0.055, fr: ['999,99 F CFA', '52,13 F CFA'], percent: 5.5 },
    ])('$lines at $rate', ({ lines, rate, fr: [total, vat], percent }) => {
      const estimate = estimateTotals(lines, rate);
      const shown = (amount: number) => formatMoney(amount, 'XOF', 'fr').replace(/\s/g, ' ');
      expect([shown(estimate.total), shown(estimate.vat)]).toEqual([total, vat]);
      expect(estimate.percent).toBe(percent);
    });
  });

  it('reads a stored invoice into the form and the form back into a body without the computed fields', () => {
    const model = invoiceModel(SAVED);
    expect(model.issue_date).toEqual(new Date(2026, 11, 13));
    expect(model.lines[0].unit_price).toBe(450);
    expect(invoiceBody(model)).toEqual({
      patient: 3,
      doctor: null,
      issue_date: '2026-12-13',
      lines: [{ description: BOX_OF_20, quantity: 2, unit_price: 450, medication: 4, sale_unit: 'pack' }],
    });
    expect(invoiceModel({ ...SAVED, lines: [] }).lines).toEqual([emptyLine()]);
  });
});
