import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { PrescriptionStatus } from '../../records/prescription';
import { LabResult } from '../../records/laboratory';
import { en } from '../../i18n/en';
import { fr } from '../../i18n/fr';
import { InvoiceStatus } from '../../records/invoice';
import { invoiceHasPdf, invoiceTitle, isAbnormalItem, labValue, prescriptionHasPdf, showsBalance } from './portal-records';

function result(change: Partial<LabResult>): LabResult {
  return {
    value: '7.2',
    comment: '',
    is_abnormal: false,
    entered_by_display: 'Ibrahima Sarr',
    entered_at: '2026-03-05T09:00:00Z',
    correction_reason: null,
    attachment_name: null,
    ...change,
  };
}

describe('invoice cards', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })] });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setTranslation(en, 'en');
  });

  it.each([
    { lang: 'fr', number: null, title: 'Brouillon' },
    { lang: 'en', number: '', title: 'Draft' },
    { lang: 'en', number: 'FAC-2026-00012', title: 'FAC-2026-00012' },
  ])('titles an invoice numbered $number in $lang: $title', ({ lang, number, title }) => {
    TestBed.inject(TranslocoService).setActiveLang(lang);
    expect(invoiceTitle({ number })).toBe(title);
  });

  it.each<{ status: InvoiceStatus; balance: string; shows: boolean; pdf: boolean }>([
    { status: 'draft', balance: '15000.00', shows: true, pdf: false },
    { status: 'issued', balance: '15000.00', shows: true, pdf: true },
    { status: 'pending_payment', balance: '0.50', shows: true, pdf: true },
    { status: 'paid', balance: '0.00', shows: false, pdf: true },
    // Part paid, then cancelled: the money is still owed back or due.
    { status: 'cancelled', balance: '5000.00', shows: true, pdf: true },
    { status: 'cancelled', balance: '0.00', shows: false, pdf: true },
    // Read as text, never as a number.
    { status: 'issued', balance: '0', shows: true, pdf: true },
    { status: 'issued', balance: '-0.00', shows: true, pdf: true },
  ])('$status with $balance left: balance line $shows, PDF $pdf', ({ status, balance, shows, pdf }) => {
    expect(showsBalance({ balance_due: balance })).toBe(shows);
    expect(invoiceHasPdf({ status })).toBe(pdf);
  });
});

describe('prescription cards', () => {
  it.each<{ status: PrescriptionStatus; pdf: boolean }>([
    { status: 'draft', pdf: false },
    { status: 'validated', pdf: true },
    { status: 'cancelled', pdf: false },
  ])('a $status prescription has a PDF: $pdf', ({ status, pdf }) => {
    expect(prescriptionHasPdf({ status })).toBe(pdf);
  });
});

describe('laboratory rows', () => {
  it.each<{ label: string; item: { result: LabResult | null; unit: string }; value: string; abnormal: boolean }>([
    { label: 'a normal value', item: { result: result({}), unit: 'g/dL' }, value: '7.2 g/dL', abnormal: false },
    { label: 'an abnormal value', item: { result: result({ value: '15.8', is_abnormal: true }), unit: 'mmol/L' }, value: '15.8 mmol/L', abnormal: true },
    { label: 'a value without unit', item: { result: result({ value: 'Négatif' }), unit: '' }, value: 'Négatif ', abnormal: false },
    { label: 'no result', item: { result: null, unit: 'g/dL' }, value: '—', abnormal: false },
    { label: 'an empty value', item: { result: result({ value: '' }), unit: 'g/dL' }, value: '—', abnormal: false },
    { label: 'an empty value marked abnormal', item: { result: result({ value: '', is_abnormal: true }), unit: 'g/dL' }, value: '—', abnormal: false },
    { label: 'a zero', item: { result: result({ value: '0' }), unit: 'UI/L' }, value: '0 UI/L', abnormal: false },
  ])('$label shows "$value", abnormal $abnormal', ({ item, value, abnormal }) => {
    expect(labValue(item)).toBe(value);
    expect(isAbnormalItem(item)).toBe(abnormal);
  });
});
