import { describe, expect, it } from 'vitest';

import { CURRENCY_CODES, DEFAULT_CURRENCY, clinicCurrency, currencySymbol } from './currencies';
import { formatMoney } from './format-money';

// Spelled out so that a plain space in the code under test cannot pass for them.
const THIN = '\u202F';
const NBSP = '\u00A0';

describe('formatMoney', () => {
  it.each([
    { value: '1500.00', code: 'XOF', fr: `1${THIN}500${NBSP}F CFA`, en: `1,500${NBSP}F CFA` },
    { value: 1500.5, code: 'XOF', fr: `1${THIN}500,50${NBSP}F CFA`, en: `1,500.50${NBSP}F CFA` },
    { value: 1234567.891, code: 'EUR', fr: `1${THIN}234${THIN}567,89${NBSP}€`, en: '€1,234,567.89' },
    { value: '12.5', code: 'KES', fr: `12,50${NBSP}KSh`, en: `KSh${NBSP}12.50` },
    { value: -5, code: 'USD', fr: `-5,00${NBSP}$`, en: '$-5.00' },
    { value: 10, code: 'ABC', fr: `10,00${NBSP}ABC`, en: `10.00${NBSP}ABC` },
    { value: '0.00', code: 'XOF', fr: `0${NBSP}F CFA`, en: `0${NBSP}F CFA` },
    { value: 999, code: 'XOF', fr: `999${NBSP}F CFA`, en: `999${NBSP}F CFA` },
    { value: 1000, code: 'XOF', fr: `1${THIN}000${NBSP}F CFA`, en: `1,000${NBSP}F CFA` },
    { value: -1234.5, code: 'GHS', fr: `-1${THIN}234,50${NBSP}GH₵`, en: 'GH₵-1,234.50' },
    { value: 7, code: 'CHF', fr: `7,00${NBSP}CHF`, en: `CHF${NBSP}7.00` },
  ])('$value $code → French "$fr", English "$en"', ({ value, code, fr, en }) => {
    expect(formatMoney(value, code, 'fr')).toBe(fr);
    expect(formatMoney(value, code, 'en')).toBe(en);
  });

  it.each([
    { value: 0.125, text: '0,13' }, // an exact tie rounds away from zero
    { value: -0.125, text: '-0,13' },
    { value: 1.005, text: '1,00' }, // its binary value lies just below the tie
    { value: 2.675, text: '2,67' },
    { value: -0.001, text: '-0,00' }, // the sign follows the number, not the rounded digits
    { value: -0, text: '0,00' },
  ])('rounds $value to "$text"', ({ value, text }) => {
    expect(formatMoney(value, 'EUR', 'fr')).toBe(`${text}${NBSP}€`);
  });

  // toFixed writes these in exponent notation; an amount prints as digits whatever its size.
  it.each([
    {
      value: 1e21, code: 'XOF',
      fr: `1${THIN}000${THIN}000${THIN}000${THIN}000${THIN}000${THIN}000${THIN}000${NBSP}F CFA`,
      en: `1,000,000,000,000,000,000,000${NBSP}F CFA`,
    },
    {
      value: '-123456789012345678901234', code: 'EUR', // the digits of the number the text reads as
      fr: `-123${THIN}456${THIN}789${THIN}012${THIN}345${THIN}685${THIN}803${THIN}008,00${NBSP}€`,
      en: '€-123,456,789,012,345,685,803,008.00',
    },
  ])('$value $code prints in fixed-point digits', ({ value, code, fr, en }) => {
    expect(formatMoney(value, code, 'fr')).toBe(fr);
    expect(formatMoney(value, code, 'en')).toBe(en);
  });

  it('gives a currency without decimals two places for a fractional amount only', () => {
    expect(formatMoney(2500, 'GNF', 'en')).toBe(`2,500${NBSP}FG`);
    expect(formatMoney('2500.25', 'GNF', 'en')).toBe(`2,500.25${NBSP}FG`);
  });

  it.each([
    { label: 'en-GB', language: 'en-GB', text: '€1,000.00' },
    { label: 'fr-SN', language: 'fr-SN', text: `1${THIN}000,00${NBSP}€` },
    { label: 'any other language', language: 'de', text: `1${THIN}000,00${NBSP}€` },
  ])('$label takes the manner of its language', ({ language, text }) => {
    expect(formatMoney(1000, 'EUR', language)).toBe(text);
  });

  it.each([
    { label: 'null value', value: null, code: 'XOF' },
    { label: 'absent value', value: undefined, code: 'XOF' },
    { label: 'empty text', value: '', code: 'XOF' },
    { label: 'null code', value: 10, code: null },
    { label: 'empty code', value: 10, code: '' },
  ])('$label gives the empty text', ({ value, code }) => {
    expect(formatMoney(value, code, 'fr')).toBe('');
  });

  it.each(['n/a', Number.NaN, Number.POSITIVE_INFINITY])('shows %s, which is no amount, unchanged', (value) => {
    expect(formatMoney(value, 'XOF', 'fr')).toBe(String(value));
  });
});

describe('currencies', () => {
  it('offers the 14 codes in the table order, XOF by default', () => {
    expect(CURRENCY_CODES).toEqual([
      'XOF', 'XAF', 'GNF', 'CDF', 'MAD', 'DZD', 'NGN', 'GHS', 'KES', 'EUR', 'USD', 'GBP', 'CAD', 'CHF',
    ]);
    expect(DEFAULT_CURRENCY).toBe('XOF');
  });

  it.each([
    { code: 'XOF', symbol: 'F CFA' },
    { code: 'NGN', symbol: '\u20A6' },
    { code: 'ZZZ', symbol: 'ZZZ' },
    { code: 'toString', symbol: 'toString' }, // not mistaken for a member of the table
    { code: null, symbol: '' },
    { code: '', symbol: '' },
  ])('currencySymbol($code) is "$symbol"', ({ code, symbol }) => {
    expect(currencySymbol(code)).toBe(symbol);
  });

  it.each([
    { user: { clinic_currency: 'GNF' }, code: 'GNF' },
    { user: { clinic_currency: null }, code: 'XOF' },
    { user: { clinic_currency: '' }, code: 'XOF' },
    { user: {}, code: 'XOF' },
    { user: null, code: 'XOF' },
  ])("the clinic's currency of $user is $code", ({ user, code }) => {
    expect(clinicCurrency(user)).toBe(code);
  });
});
