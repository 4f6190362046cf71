import { describe, expect, it } from 'vitest';

import { countryOptions } from './country-options';

describe('countryOptions', () => {
  it('names every known country in French, sorted by the French names', () => {
    const options = countryOptions('fr');
    const names = options.map((option) => option.name);
    expect(options).toHaveLength(245);
    expect(options.find((option) => option.code === 'SN')).toEqual({ code: 'SN', name: 'Sénégal', dialCode: '+221' });
    expect(names.indexOf('Afrique du Sud')).toBeLessThan(names.indexOf('Albanie'));
    // Collation, not code points: an accented capital sorts with its letter.
    expect(names.indexOf('Égypte')).toBeLessThan(names.indexOf('Espagne'));
    expect(names.indexOf('Égypte')).toBeGreaterThan(names.indexOf('Danemark'));
  });

  it('names them in English for English', () => {
    expect(countryOptions('en').find((option) => option.code === 'SN')?.name).toBe('Senegal');
  });

  it('builds each language once', () => {
    expect(countryOptions('fr')).toBe(countryOptions('fr'));
    expect(countryOptions('en')).not.toBe(countryOptions('fr'));
  });
});
