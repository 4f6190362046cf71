import { dialCode, knownCountries } from './phone';

export interface CountryOption {
  code: string;
  name: string;
  dialCode: string;
}

const optionsByLanguage = new Map<string, readonly CountryOption[]>();

/**
 * Every known country named and sorted in the language. Built once per
 * language: 245 display names and a sort are too costly for every select.
 */
export function countryOptions(language: string): readonly CountryOption[] {
  let options = optionsByLanguage.get(language);
  if (!options) {
    const names = new Intl.DisplayNames([language], { type: 'region', fallback: 'code' });
    const collator = new Intl.Collator(language);
    options = knownCountries()
      .map((code) => ({ code, name: names.of(code) ?? code, dialCode: dialCode(code) }))
      .sort((a, b) => collator.compare(a.name, b.name));
    optionsByLanguage.set(language, options);
  }
  return options;
}
