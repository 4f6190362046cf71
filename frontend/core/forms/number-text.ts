/**
 * Numbers as users type them and as number fields show them, in the
 * interface's language. French writes 7,5 and English 7.5; a French user
 * types either, since keyboards and habits differ. A separator that may
 * as well stand between thousands is refused rather than guessed: a comma
 * in English ("12,500"), and in French a point followed by exactly three
 * digits ("12.500 F" is often twelve thousand five hundred francs). Spaces
 * between groups of three digits are read as what they are in both.
 */

/** What a number field's text reads as. */
export type NumberReading =
  | { readonly kind: 'empty' }
  /** `text`: the number as the server reads decimals, the typed digits kept ("12,50" → "12.50"). */
  | { readonly kind: 'number'; readonly value: number; readonly text: string }
  | { readonly kind: 'unreadable' };

const EMPTY: NumberReading = { kind: 'empty' };
const UNREADABLE: NumberReading = { kind: 'unreadable' };

/** A sign, the integer digits (perhaps grouped by spaces), a separator and the decimals. */
const TYPED = /^([+-]?)([\d \u00a0\u202f]*)(?:([.,])(\d*))?$/;
/** Digits grouped by three, each group after a space: "15 000", "1 234 567". */
const GROUPED = /^\d{1,3}(?:[ \u00a0\u202f]\d{3})+$/;
/** A decimal text as the server writes it: "12.50", "-3.5". */
const SERVER_DECIMAL = /^-?\d+\.\d+$/;

function isEnglish(language: string): boolean {
  return language.startsWith('en');
}

/** Reads a typed text in `language` ("fr", "en"); surrounding spaces do not count. */
export function readNumber(typed: string, language: string): NumberReading {
  const text = typed.trim();
  if (text === '') {
    return EMPTY;
  }
  const match = TYPED.exec(text);
  if (!match) {
    return UNREADABLE;
  }
  const [, sign, integerPart, separator, decimals = ''] = match;
  if (!/^\d*$/.test(integerPart) && !GROUPED.test(integerPart)) {
    return UNREADABLE;
  }
  const digits = integerPart.replace(/\D/g, '');
  if (digits === '' && decimals === '') {
    return UNREADABLE;
  }
  if (separator === ',' && isEnglish(language)) {
    return UNREADABLE;
  }
  if (separator === '.' && !isEnglish(language) && decimals.length === 3 && Number(digits) !== 0) {
    return UNREADABLE;
  }
  const written = `${sign === '-' ? '-' : ''}${digits || '0'}${decimals ? `.${decimals}` : ''}`;
  const value = Number(written);
  return Number.isFinite(value) ? { kind: 'number', value, text: written } : UNREADABLE;
}

/**
 * The text a number field shows for a value: a number, or a decimal text
 * from the server ("12.50" shows as 12,50 in French, its digits kept);
 * nothing for no value. Any other text shows as it is.
 */
export function numberText(value: number | string | null | undefined, language: string): string {
  if (value === null || value === undefined) {
    return '';
  }
  if (typeof value === 'number' && !Number.isFinite(value)) {
    return '';
  }
  const text = String(value);
  return !isEnglish(language) && SERVER_DECIMAL.test(text) ? text.replace('.', ',') : text;
}
