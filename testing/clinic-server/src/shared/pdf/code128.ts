/**
 * Code 128 barcodes, as printed on appointment slips for the front desk's
 * scanner: the text's symbol values (code set B, with runs of digits packed
 * two to a symbol in code set C), the check symbol, and the widths of the
 * bars and spaces to draw.
 */

/**
 * Widths of each symbol's three bars and three spaces, bar first, in
 * modules, by symbol value (0 to 105); every symbol is 11 modules wide.
 */
const PATTERNS = [
  '212222', '222122', '222221', '121223', '121322', '131222', '122213', '122312', '132212', '221213',
  '221312', '231212', '112232', '122132', '122231', '113222', '123122', '123221', '223211', '221132',
  '221231', '213212', '223112', '312131', '311222', '321122', '321221', '312212', '322112', '322211',
  '212123', '212321', '232121', '111323', '131123', '131321', '112313', '132113', '132311', '211313',
  '231113', '231311', '112133', '112331', '132131', '113123', '113321', '133121', '313121', '211331',
  '231131', '213113', '213311', '213131', '311123', '311321', '331121', '312113', '312311', '332111',
  '314111', '221411', '431111', '111224', '111422', '121124', '121421', '141122', '141221', '112214',
  '112412', '122114', '122411', '142112', '142211', '241211', '221114', '413111', '241112', '134111',
  '111242', '121142', '121241', '114212', '124112', '124211', '411212', '421112', '421211', '212141',
  '214121', '412121', '111143', '111341', '131141', '114113', '114311', '411113', '411311', '113141',
  '114131', '311141', '411131', '211412', '211214', '211232',
] as const;

/** The stop symbol: four bars and three spaces, 13 modules. */
const STOP = '2331112';

export const START_B = 104;
export const START_C = 105;
export const CODE_B = 100;
export const CODE_C = 99;

/** Blank modules before and after the symbol, so a scanner finds where it starts. */
export const QUIET_ZONE = 10;

/** Widths of each symbol value, for checking the table itself. */
export function symbolPattern(value: number): string {
  const pattern = PATTERNS[value];
  if (pattern === undefined) throw new RangeError(`no Code 128 symbol ${value}`);
  return pattern;
}

const isDigit = (char: string | undefined) => char !== undefined && char >= '0' && char <= '9';

function digitRun(text: string, from: number): number {
  let end = from;
  while (isDigit(text[end])) end += 1;
  return end - from;
}

/**
 * The data symbols of `text` after the start symbol, which is the first
 * value. Printable ASCII only (blank to "~"): anything else throws.
 */
export function code128Values(text: string): number[] {
  if (text === '') throw new RangeError('nothing to encode');
  for (const char of text) {
    const code = char.codePointAt(0)!;
    if (code < 32 || code > 126) throw new RangeError(`"${char}" cannot be written in Code 128 B or C`);
  }
  // Packing digits pays from four of them at the start or the end, six in between.
  const packs = (from: number) => {
    const run = digitRun(text, from);
    const reachesEnd = from + run === text.length;
    return run >= (from === 0 || reachesEnd ? 4 : 6);
  };

  let inC = packs(0) && digitRun(text, 0) % 2 === 0;
  const values = [inC ? START_C : START_B];
  let index = 0;
  while (index < text.length) {
    if (inC) {
      if (digitRun(text, index) >= 2) {
        values.push(Number(text.slice(index, index + 2)));
        index += 2;
        continue;
      }
      values.push(CODE_B);
      inC = false;
    }
    // An odd run is entered one digit late, so that the pairs fill it exactly.
    if (packs(index) && digitRun(text, index) % 2 === 0) {
      values.push(CODE_C);
      inC = true;
      continue;
    }
    values.push(text.codePointAt(index)! - 32);
    index += 1;
  }
  return values;
}

/** The check symbol: the start value plus each data value times its position, modulo 103. */
export function code128Checksum(values: readonly number[]): number {
  return values.reduce((sum, value, position) => sum + value * Math.max(position, 1), 0) % 103;
}

/**
 * The whole symbol as alternating widths in modules, bar first and last:
 * start, data, check symbol and stop, without the quiet zones.
 */
export function code128Bars(text: string): number[] {
  const values = code128Values(text);
  const patterns = [...values, code128Checksum(values)].map(symbolPattern);
  return [...patterns, STOP].flatMap((pattern) => [...pattern].map(Number));
}
