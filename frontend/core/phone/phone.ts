import { CountryCode, getCountries, getCountryCallingCode, parsePhoneNumberWithError } from 'libphonenumber-js';
import type { PhoneNumber } from 'libphonenumber-js';

/** The country assumed when a clinic has none on record. */
export const DEFAULT_COUNTRY = 'SN';

const KNOWN_COUNTRIES: ReadonlySet<string> = new Set(getCountries());

/** The regions that libphonenumber knows, including non-states such as AC and XK. */
export function knownCountries(): readonly CountryCode[] {
  return getCountries();
}

/** Exact and in capitals: the stored value is compared as the library spells it. */
export function isCountry(code: string | null | undefined): code is CountryCode {
  return !!code && KNOWN_COUNTRIES.has(code);
}

/** "+221" for SN. Only for known countries: the library throws on any other code. */
export function dialCode(code: CountryCode): string {
  return `+${getCountryCallingCode(code)}`;
}

function isBlank(text: string | null | undefined): boolean {
  return !text || text.trim() === '';
}

/** The country is the default for a number written without its international prefix. */
function parse(text: string, country: string): PhoneNumber | null {
  try {
    return parsePhoneNumberWithError(text, isCountry(country) ? country : undefined);
  } catch {
    return null;
  }
}

/** A blank phone is valid: the field is optional. A number with its own prefix is judged by its own country. */
export function isValidPhone(text: string | null | undefined, country: string): boolean {
  if (isBlank(text)) {
    return true;
  }
  return parse(text!, country)?.isValid() ?? false;
}

/**
 * The stored form: E.164 whenever the text reads as a number, even an invalid
 * one, so the server sees what the user meant; otherwise the text as typed.
 */
export function toE164(text: string | null | undefined, country: string): string {
  if (isBlank(text)) {
    return '';
  }
  return parse(text!, country)?.number ?? text!.trim();
}

/** A stored number of the given country in its national manner; any other stays international. */
export function formatNational(value: string | null | undefined, country: string): string | null | undefined {
  if (!value) {
    return value;
  }
  const number = parse(value, country);
  return number && number.country === country ? number.formatNational() : value;
}
