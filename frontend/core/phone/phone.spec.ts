import { describe, expect, it } from 'vitest';

import { DEFAULT_COUNTRY, dialCode, formatNational, isCountry, isValidPhone, knownCountries, toE164 } from './phone';

describe('phone helpers', () => {
  it('knows the 245 regions of the metadata, with non-states, and Senegal by default', () => {
    expect(knownCountries()).toHaveLength(245);
    expect(knownCountries()).toEqual(expect.arrayContaining(['AC', 'XK', 'SN', 'FR']));
    expect(DEFAULT_COUNTRY).toBe('SN');
  });

  it.each([
    ['SN', true],
    ['XK', true],
    ['sn', false],
    ['', false],
    [null, false],
    ['ZZ', false],
  ])('isCountry(%s) is %s', (code, known) => {
    expect(isCountry(code)).toBe(known);
  });

  it.each([
    ['SN', '+221'],
    ['FR', '+33'],
    ['US', '+1'],
  ])('dialCode(%s) is %s', (code, dial) => {
    expect(dialCode(code as 'SN')).toBe(dial);
  });

  it.each([
    { label: 'three spaces', text: '   ', valid: true, e164: '' },
    { label: 'nothing', text: '', valid: true, e164: '' },
    { label: 'a Senegalese mobile written nationally', text: '77 123 45 67', valid: true, e164: '+221771234567' },
    { label: 'a French mobile with its own prefix', text: '+33 6 12 34 56 78', valid: true, e164: '+33612345678' },
    { label: 'letters only', text: '  abc  ', valid: false, e164: 'abc' },
    { label: 'too few digits for a number', text: '1', valid: false, e164: '1' },
    { label: 'a number too short for Senegal', text: '12', valid: false, e164: '+22112' },
  ])('with SN chosen, $label', ({ text, valid, e164 }) => {
    expect(isValidPhone(text, 'SN')).toBe(valid);
    expect(toE164(text, 'SN')).toBe(e164);
  });

  it('judges a national number by the chosen country', () => {
    expect(isValidPhone('06 12 34 56 78', 'FR')).toBe(true);
    expect(toE164('06 12 34 56 78', 'FR')).toBe('+33612345678');
  });

  it.each([
    { label: 'a stored number of the country', value: '+221771234567', country: 'SN', text: '77 123 45 67' },
    { label: 'a number of another country', value: '+33612345678', country: 'SN', text: '+33612345678' },
    { label: 'a French number for France', value: '+33612345678', country: 'FR', text: '06 12 34 56 78' },
    { label: 'text that is no number', value: 'n/a', country: 'SN', text: 'n/a' },
    { label: 'the empty text', value: '', country: 'SN', text: '' },
    { label: 'no value', value: null, country: 'SN', text: null },
  ])('formatNational shows $label', ({ value, country, text }) => {
    expect(formatNational(value, country)).toBe(text);
  });
});
