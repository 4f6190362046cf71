/** Where the symbol stands in the English manner; the French manner always puts it after. */
export type EnglishPlacement = 'prefix' | 'prefix_space' | 'suffix';

export interface Currency {
  readonly symbol: string;
  readonly decimals: 0 | 2;
  readonly english: EnglishPlacement;
}

export const CURRENCIES = {
  XOF: { symbol: 'F CFA', decimals: 0, english: 'suffix' },
  XAF: { symbol: 'FCFA', decimals: 0, english: 'suffix' },
  GNF: { symbol: 'FG', decimals: 0, english: 'suffix' },
  CDF: { symbol: 'FC', decimals: 2, english: 'suffix' },
  MAD: { symbol: 'DH', decimals: 2, english: 'suffix' },
  DZD: { symbol: 'DA', decimals: 2, english: 'suffix' },
  NGN: { symbol: '\u20A6', decimals: 2, english: 'prefix' },
  GHS: { symbol: 'GH\u20B5', decimals: 2, english: 'prefix' },
  KES: { symbol: 'KSh', decimals: 2, english: 'prefix_space' },
  EUR: { symbol: '\u20AC', decimals: 2, english: 'prefix' },
  USD: { symbol: '$', decimals: 2, english: 'prefix' },
  GBP: { symbol: '\u00A3', decimals: 2, english: 'prefix' },
  CAD: { symbol: 'CA$', decimals: 2, english: 'prefix' },
  CHF: { symbol: 'CHF', decimals: 2, english: 'prefix_space' },
} as const satisfies Record<string, Currency>;

export type CurrencyCode = keyof typeof CURRENCIES;

/** In the table's order, which is the order the clinic settings offer them in. */
export const CURRENCY_CODES = Object.keys(CURRENCIES) as readonly CurrencyCode[];

/** For a user whose clinic has no currency on record. */
export const DEFAULT_CURRENCY: CurrencyCode = 'XOF';

/** The currency of the signed-in user's clinic, the default one while the clinic has none on record. */
export function clinicCurrency(user: { clinic_currency?: string | null } | null | undefined): string {
  return user?.clinic_currency || DEFAULT_CURRENCY;
}

export function isCurrencyCode(code: unknown): code is CurrencyCode {
  return typeof code === 'string' && Object.hasOwn(CURRENCIES, code);
}

/** The symbol shown after price inputs: a code the table lacks stands for itself. */
export function currencySymbol(code: string | null | undefined): string {
  if (!code) {
    return '';
  }
  return isCurrencyCode(code) ? CURRENCIES[code].symbol : code;
}
