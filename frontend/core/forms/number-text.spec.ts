import { describe, expect, it } from 'vitest';

import { numberText, readNumber } from './number-text';

/** What a text reads as: its number, null for an empty field, 'unreadable' for no number, 'tooManyDigits' for more than a number keeps. */
function read(typed: string, language: string): number | null | 'unreadable' | 'tooManyDigits' {
  const reading = readNumber(typed, language);
  if (reading.kind === 'unreadable') {
    return reading.problem === 'tooManyDigits' ? 'tooManyDigits' : 'unreadable';
  }
  return reading.kind === 'number' ? reading.value : null;
}

describe('readNumber', () => {
  it.each([
    // Both separators in French, only the point in English.
    { typed: '7,5', fr: 7.5, en: 'unreadable' },
    { typed: '7.5', fr: 7.5, en: 7.5 },
    { typed: '37,5', fr: 37.5, en: 'unreadable' },
    { typed: '12,34', fr: 12.34, en: 'unreadable' },
    { typed: '72', fr: 72, en: 72 },
    { typed: '0,3', fr: 0.3, en: 'unreadable' },
    { typed: ',5', fr: 0.5, en: 'unreadable' },
    { typed: '.5', fr: 0.5, en: 0.5 },
    { typed: '7,', fr: 7, en: 'unreadable' },
    { typed: '7.', fr: 7, en: 7 },
    // Surrounding spaces do not count; spaces between groups of three are thousands.
    { typed: '  7,5 ', fr: 7.5, en: 'unreadable' },
    { typed: '15 000', fr: 15000, en: 15000 },
    { typed: '1\u202f234\u202f567,5', fr: 1234567.5, en: 'unreadable' },
    { typed: '1\u00a0500.25', fr: 1500.25, en: 1500.25 },
    { typed: '1 5', fr: 'unreadable', en: 'unreadable' },
    { typed: '15 00', fr: 'unreadable', en: 'unreadable' },
    // A separator that may stand between thousands is not guessed at.
    { typed: '12,500', fr: 12.5, en: 'unreadable' },
    { typed: '1,234.5', fr: 'unreadable', en: 'unreadable' },
    { typed: '12.500', fr: 'unreadable', en: 12.5 },
    { typed: '1.000', fr: 'unreadable', en: 1 },
    { typed: '0.125', fr: 0.125, en: 0.125 },
    { typed: '12.5000', fr: 12.5, en: 12.5 },
    // A sign where a field allows one; its rules refuse what they must.
    { typed: '-5', fr: -5, en: -5 },
    { typed: '+2,5', fr: 2.5, en: 'unreadable' },
    { typed: '- 5', fr: 'unreadable', en: 'unreadable' },
    // No number at all.
    { typed: '7,5,1', fr: 'unreadable', en: 'unreadable' },
    { typed: '7.5.1', fr: 'unreadable', en: 'unreadable' },
    { typed: '7,5.1', fr: 'unreadable', en: 'unreadable' },
    { typed: '7e', fr: 'unreadable', en: 'unreadable' },
    { typed: '1e3', fr: 'unreadable', en: 'unreadable' },
    { typed: 'abc', fr: 'unreadable', en: 'unreadable' },
    { typed: '12 kg', fr: 'unreadable', en: 'unreadable' },
    { typed: ',', fr: 'unreadable', en: 'unreadable' },
    { typed: '-', fr: 'unreadable', en: 'unreadable' },
    { typed: 'Infinity', fr: 'unreadable', en: 'unreadable' },
    // Fifteen digits are kept; more would be sent rounded, so they are refused.
    { typed: '123456789012345', fr: 123456789012345, en: 123456789012345 },
    { typed: '1234567890123456', fr: 'tooManyDigits', en: 'tooManyDigits' },
    { typed: '123456789012345678901234567890', fr: 'tooManyDigits', en: 'tooManyDigits' },
    { typed: '9'.repeat(400), fr: 'tooManyDigits', en: 'tooManyDigits' },
    { typed: '1234567890,12345', fr: 1234567890.12345, en: 'unreadable' },
    { typed: '1234567890.123456', fr: 'tooManyDigits', en: 'tooManyDigits' },
    { typed: '0.12345678901234567', fr: 'tooManyDigits', en: 'tooManyDigits' },
    { typed: '-999 999 999 999 999', fr: -999999999999999, en: -999999999999999 },
    { typed: '1 000 000 000 000 000', fr: 'tooManyDigits', en: 'tooManyDigits' },
    // Zeros in front of the integer digits or after the last decimal are no digits of the number.
    { typed: '000123456789012345', fr: 123456789012345, en: 123456789012345 },
    { typed: '12345678901,2340000000', fr: 12345678901.234, en: 'unreadable' },
    { typed: '0,000000000000001', fr: 1e-15, en: 'unreadable' },
    // Those between count: this one would go with an exponent (1e-18).
    { typed: '0.000000000000000001', fr: 'tooManyDigits', en: 'tooManyDigits' },
    { typed: '100000000000000.1', fr: 'tooManyDigits', en: 'tooManyDigits' },
    // An empty field stays empty.
    { typed: '', fr: null, en: null },
    { typed: '   ', fr: null, en: null },
  ])('"$typed": $fr in French, $en in English', ({ typed, fr, en }) => {
    expect(read(typed, 'fr')).toBe(fr);
    expect(read(typed, 'en')).toBe(en);
  });

  it.each([
    { typed: '12,50', text: '12.50' },
    { typed: '15 000,5', text: '15000.5' },
    { typed: ',5', text: '0.5' },
    { typed: '+7', text: '7' },
    { typed: '-0,25', text: '-0.25' },
    { typed: '007', text: '007' },
  ])('"$typed" goes to the server as $text, its digits kept', ({ typed, text }) => {
    expect(readNumber(typed, 'fr')).toEqual({ kind: 'number', value: Number(text), text });
  });
});

describe('numberText', () => {
  it.each([
    { value: 7.5, fr: '7,5', en: '7.5' },
    { value: 0, fr: '0', en: '0' },
    { value: -3.25, fr: '-3,25', en: '-3.25' },
    // A record's decimal text shows with its digits, only the separator changes.
    { value: '12.50', fr: '12,50', en: '12.50' },
    { value: '15000', fr: '15000', en: '15000' },
    { value: 'n/a', fr: 'n/a', en: 'n/a' },
    { value: null, fr: '', en: '' },
    { value: Number.NaN, fr: '', en: '' },
  ])('$value shows as "$fr" in French, "$en" in English', ({ value, fr, en }) => {
    expect(numberText(value, 'fr')).toBe(fr);
    expect(numberText(value, 'en')).toBe(en);
  });

  // A field left as it was shown sends back what was loaded, three decimals included.
  it.each(['fr', 'en'])('what it shows reads back as the same value (%s)', (language) => {
    for (const text of ['15000.00', '1.500', '0.1800', '-2.5', '42']) {
      expect(readNumber(numberText(text, language), language)).toEqual({ kind: 'number', value: Number(text), text });
    }
    for (const value of [1.5, 0.125, 1234567.89, -0.5]) {
      expect(readNumber(numberText(value, language), language)).toMatchObject({ kind: 'number', value });
    }
  });
});
