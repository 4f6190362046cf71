import { CURRENCIES, Currency, isCurrencyCode } from './currencies';

/** Between groups of thousands in the French manner. */
export const NARROW_NO_BREAK_SPACE = '\u202F';
/** Between the amount and the symbol, in both manners, so they never part at a line end. */
export const NO_BREAK_SPACE = '\u00A0';

export type MoneyValue = string | number | null | undefined;

function groupThousands(digits: string, separator: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, separator);
}

/**
 * Fixed-point digits of a non-negative number at `places`. `toFixed` turns to
 * exponent notation from 1e21 on; every number that large is a whole number,
 * whose exact digits BigInt gives.
 */
function fixedDigits(amount: number, places: number): string {
  if (amount < 1e21) {
    return amount.toFixed(places);
  }
  const integer = BigInt(amount).toString();
  return places > 0 ? `${integer}.${'0'.repeat(places)}` : integer;
}

function currencyOf(code: string): Currency {
  return isCurrencyCode(code) ? CURRENCIES[code] : { symbol: code, decimals: 2, english: 'suffix' };
}

/**
 * An amount in the French or English manner. Rounding goes through
 * `toFixed`, which rounds the number's exact binary value and breaks exact
 * ties away from zero: 0.125 → 0.13 but 1.005 → 1.00, whereas the platform's
 * number formatter works from the shortest decimal text and gives 1.01.
 */
export function formatMoney(value: MoneyValue, code: string | null | undefined, language: string): string {
  if (value === null || value === undefined || value === '' || !code) {
    return '';
  }
  const amount = typeof value === 'number' ? value : Number(value);
  if (!Number.isFinite(amount)) {
    return String(value);
  }
  const currency = currencyOf(code);
  const places = currency.decimals === 0 && !Number.isInteger(amount) ? 2 : currency.decimals;
  const [integer, fraction = ''] = fixedDigits(Math.abs(amount), places).split('.');
  // From the number, not the rounded digits: -0.001 shows as -0,00.
  const sign = amount < 0 ? '-' : '';

  if (language.startsWith('en')) {
    const body = `${sign}${groupThousands(integer, ',')}${fraction ? `.${fraction}` : ''}`;
    switch (currency.english) {
      case 'prefix':
        return `${currency.symbol}${body}`;
      case 'prefix_space':
        return `${currency.symbol}${NO_BREAK_SPACE}${body}`;
      case 'suffix':
        return `${body}${NO_BREAK_SPACE}${currency.symbol}`;
    }
  }
  const body = `${sign}${groupThousands(integer, NARROW_NO_BREAK_SPACE)}${fraction ? `,${fraction}` : ''}`;
  return `${body}${NO_BREAK_SPACE}${currency.symbol}`;
}
