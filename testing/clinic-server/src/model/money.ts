/**
 * Amounts and rates. Every amount is kept in integer hundredths of the
 * currency unit and every rate in integer ten-thousandths (1800 is 18 %), so
 * that sums, VAT and balances are exact; they become decimal texts ("180.00",
 * "0.1800") only in answers. Exact up to 2^53 hundredths, some 90 trillion
 * units: a larger amount of the fifteen digits the client lets through
 * (123456789012345) is still kept and written back as sent, but sums of such
 * amounts round as numbers do.
 */
import type { Clinic } from './accounts.ts';

const DECIMAL = /^(-?)(\d+)(?:\.(\d*))?$/;

/** Hundredths of a decimal text or number with at most two decimals ("12.5" is 1250); null when it is not one. */
export function parseMoney(value: unknown): number | null {
  return parseFixed(value, 2);
}

/** Ten-thousandths of a rate written as a fraction ("0.18" is 1800); null when it is not one. */
export function parseRate(value: unknown): number | null {
  return parseFixed(value, 4);
}

/**
 * A number as decimal digits: the shortest text that reads back as the same
 * number (0.1 is "0.1", not 0.1000000000000000055), its exponent worked into
 * the digits ("1e-7" is "0.0000001"). Its decimals are those it was written
 * with, whatever its binary value.
 */
function decimalText(value: number): string {
  const text = String(value);
  const match = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!match) return text;
  const [, sign, first, rest = '', exponent] = match;
  const digits = first + rest;
  const point = 1 + Number(exponent);
  if (point <= 0) return `${sign}0.${'0'.repeat(-point)}${digits}`;
  if (point >= digits.length) return `${sign}${digits}${'0'.repeat(point - digits.length)}`;
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
}

function parseFixed(value: unknown, decimals: number): number | null {
  let text: string;
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return null;
    text = decimalText(value);
  } else if (typeof value === 'string') {
    text = value.trim();
  } else {
    return null;
  }
  const match = DECIMAL.exec(text);
  if (!match) return null;
  const [, sign, whole, fraction = ''] = match;
  if (fraction.length > decimals) return null;
  // Scaled on the digits, never by multiplying: 123456789012345 × 100 is past
  // 2^53, yet the number of its digits is exact. One of more digits than a
  // number holds would not read back as sent, and is refused.
  const digits = `${whole}${fraction.padEnd(decimals, '0')}`.replace(/^0+(?=\d)/, '');
  const scaled = Number(digits);
  if (String(scaled) !== digits) return null;
  return sign === '-' && scaled !== 0 ? -scaled : scaled;
}

/** Decimal text of an amount in hundredths: 18000 is "180.00"; never "-0.00". */
export function moneyText(hundredths: number): string {
  return fixedText(hundredths, 2);
}

/** Decimal text of a rate in ten-thousandths: 1800 is "0.1800". */
export function rateText(tenThousandths: number): string {
  return fixedText(tenThousandths, 4);
}

function fixedText(scaled: number, decimals: number): string {
  // Past 10^21 a number's text takes an exponent: no digits to place a point in.
  if (!Number.isInteger(scaled) || Math.abs(scaled) >= 1e21) throw new RangeError(`not a whole number of units: ${scaled}`);
  const digits = String(Math.abs(scaled)).padStart(decimals + 1, '0');
  const text = `${digits.slice(0, -decimals)}.${digits.slice(-decimals)}`;
  return scaled < 0 ? `-${text}` : text;
}

/** The VAT rate new invoices of the clinic carry: its rate, or 0 while its VAT is off. */
export function clinicVatRate(clinic: Pick<Clinic, 'vat_enabled' | 'vat_rate'>): number {
  return clinic.vat_enabled ? (parseRate(clinic.vat_rate) ?? 0) : 0;
}

/**
 * The VAT contained in a VAT-inclusive amount: amount × rate ÷ (1 + rate),
 * rounded half up to the hundredth, in whole numbers only.
 */
export function vatIncluded(hundredths: number, tenThousandths: number): number {
  const denominator = 10_000 + tenThousandths;
  const numerator = hundredths * tenThousandths;
  const sign = numerator < 0 ? -1 : 1;
  return sign * Math.floor((2 * Math.abs(numerator) + denominator) / (2 * denominator));
}
