/**
 * Numbers as users type them and as number fields show them, in the
 * interface's language. French writes 7,5 and English 7.5; a French user
 * types either, since keyboards and habits differ. A separator that may
 * as well stand between thousands is refused rather than guessed: a comma
 * in English ("12,500"), and in French a point followed by exactly three
 * digits ("12.500 F" is often twelve thousand five hundred francs). Spaces
 * between groups of three digits are read as what they are in both.
 */

/** Why a text gives no number: it is none, or it has more digits than a number keeps. */
export type NumberProblem = 'notANumber' | 'tooManyDigits';

/** What a number field's text reads as. */
export type NumberReading =
  | { readonly kind: 'empty' }
  /** `text`: the number as the server reads decimals, the typed digits kept ("12,50" → "12.50"). */
  | { readonly kind: 'number'; readonly value: number; readonly text: string }
  | { readonly kind: 'unreadable'; readonly problem: NumberProblem };

/** The message of each problem, as a dictionary key. */
export const NUMBER_PROBLEM_KEYS: Readonly<Record<NumberProblem, string>> = {
  notANumber: 'common.invalidNumber',
  tooManyDigits: 'common.tooManyDigits',
};

/**
 * The most digits a typed number may have, counted from the first one of
 * its integer part that is not zero to its last decimal that is not zero.
 * A number holds every decimal of 15 digits exactly; with more, the last
 * digits typed are lost on the way ("12345678901234567" goes as
 * 12345678901234568, thirty digits as 1.2345678901234568e+29).
 */
export const MAX_DIGITS = 15;

const EMPTY: NumberReading = { kind: 'empty' };
const UNREADABLE: NumberReading = { kind: 'unreadable', problem: 'notANumber' };
const TOO_MANY_DIGITS: NumberReading = { kind: 'unreadable', problem: 'tooManyDigits' };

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
  // Zeros before the integer digits or after the last decimal change nothing; those between count.
  if (digits.replace(/^0+/, '').length + decimals.replace(/0+$/, '').length > MAX_DIGITS) {
    return TOO_MANY_DIGITS;
  }
  const written = `${sign === '-' ? '-' : ''}${digits || '0'}${decimals ? `.${decimals}` : ''}`;
  return { kind: 'number', value: Number(written), text: written };
}

/**
 * The text a number field, or a page reading a record, shows for a value:
 * a number, or a decimal text from the server ("12.50" shows as 12,50 in
 * French, its digits kept); nothing for no value. Any other text shows as
 * it is.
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
