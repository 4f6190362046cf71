/** A number field's value as a number: 0 when it holds none or text that is no number. */
export function numberOrZero(value: unknown): number {
  if (value === null || value === undefined || (typeof value === 'string' && value.trim() === '')) {
    return 0;
  }
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
}

/** A VAT rate in ten-thousandths: 0.18 is 1800, "0.055" 550. */
export function rateInTenThousandths(rate: unknown): number {
  return Math.round(numberOrZero(rate) * 10000);
}

/** A VAT rate (a fraction, as a number or decimal text) as the percent users read: 0.055 → 5.5. */
export function rateToPercent(rate: unknown): number {
  return rateInTenThousandths(rate) / 100;
}

/**
 * A percent as the rate the server stores, four decimals written out:
 * 18 → "0.1800", 19.25 → "0.1925". Worked in whole ten-thousandths so that
 * no binary fraction (0.1925000000001) ever reaches the text.
 */
export function percentToRate(percent: unknown): string {
  const tenThousandths = Math.round(numberOrZero(percent) * 100);
  const sign = tenThousandths < 0 ? '-' : '';
  const magnitude = Math.abs(tenThousandths);
  return `${sign}${Math.floor(magnitude / 10000)}.${String(magnitude % 10000).padStart(4, '0')}`;
}
