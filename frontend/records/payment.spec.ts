import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { en } from '../i18n/en';
import { fr } from '../i18n/fr';
import {
  PAYMENT_METHOD_LABELS,
  PaymentFilterParams,
  PAYMENT_STATUS_LABELS,
  filterParams,
  isRefundable,
  periodKey,
  sameParams,
  summaryTitleKey,
} from './payment';

describe('payment rules', () => {
  let transloco: TranslocoService;

  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })] });
    transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setTranslation(en, 'en');
  });

  it.each([
    { language: 'fr', methods: ['Espèces', 'Mobile money', 'Carte'], statuses: ['En attente', 'Validé', 'Remboursé'] },
    { language: 'en', methods: ['Cash', 'Mobile money', 'Card'], statuses: ['Pending', 'Completed', 'Refunded'] },
  ])('labels methods and statuses in their order in $language', ({ language, methods, statuses }) => {
    transloco.setActiveLang(language);
    expect(Object.keys(PAYMENT_METHOD_LABELS)).toEqual(['cash', 'mobile_money', 'card']);
    expect(Object.values(PAYMENT_METHOD_LABELS)).toEqual(methods);
    expect(Object.keys(PAYMENT_STATUS_LABELS)).toEqual(['pending', 'validated', 'refunded']);
    expect(Object.values(PAYMENT_STATUS_LABELS)).toEqual(statuses);
  });

  it.each([
    { status: 'validated', refundable: true },
    { status: 'pending', refundable: false },
    { status: 'refunded', refundable: false },
  ] as const)('a $status payment can be refunded: $refundable', ({ status, refundable }) => {
    expect(isRefundable({ status })).toBe(refundable);
  });

  it.each([
    { filters: {}, params: {} },
    { filters: { search: '', status: '', method: '', dateFrom: '', dateTo: '' }, params: {} },
    {
      filters: { search: 'Diop', status: 'refunded', method: 'card', dateFrom: '2026-12-01', dateTo: '2026-12-13' },
      params: { search: 'Diop', status: 'refunded', method: 'card', date_from: '2026-12-01', date_to: '2026-12-13' },
    },
    { filters: { dateTo: '2026-12-13' }, params: { date_to: '2026-12-13' } },
  ])('filterParams($filters) is $params, never with a page', ({ filters, params }) => {
    expect(filterParams(filters)).toEqual(params);
  });

  it.each([
    { a: {}, b: {}, same: true },
    { a: { status: 'validated' }, b: { status: 'validated' }, same: true },
    { a: { status: 'validated' }, b: { status: 'refunded' }, same: false },
    { a: { status: 'validated' }, b: {}, same: false },
    { a: {}, b: { date_from: '2026-12-01' }, same: false },
    { a: { search: 'x' }, b: { method: 'x' }, same: false },
  ] as { a: PaymentFilterParams; b: PaymentFilterParams; same: boolean }[])('$a and $b ask the same: $same', ({ a, b, same }) => {
    expect(sameParams(a, b)).toBe(same);
  });

  it.each([
    { params: {}, key: 'payments.summary.today' },
    { params: { date_from: '2026-12-13', date_to: '2026-12-13' }, key: 'payments.summary.onDay' },
    { params: { date_from: '2026-12-01', date_to: '2026-12-13' }, key: 'payments.summary.between' },
    { params: { date_from: '2026-12-01' }, key: 'payments.summary.since' },
    { params: { date_to: '2026-12-13', status: 'refunded' }, key: 'payments.summary.until' },
  ] as { params: PaymentFilterParams; key: string }[])('the period line of $params is $key', ({ params, key }) => {
    expect(periodKey(params)).toBe(key);
  });

  it.each([
    { summary: null, fr: 'Total encaissé', en: 'Total collected' },
    { summary: { status: 'refunded' as const }, fr: 'Total remboursé', en: 'Total refunded' },
    { summary: { status: 'pending' as const }, fr: 'Total en attente', en: 'Total pending' },
  ])('the summary of $summary is titled "$fr" / "$en"', ({ summary, fr: french, en: english }) => {
    transloco.setActiveLang('fr');
    expect(transloco.translate(summaryTitleKey(summary))).toBe(french);
    transloco.setActiveLang('en');
    expect(transloco.translate(summaryTitleKey(summary))).toBe(english);
  });
});
