/**
 * What a code read from a medication box says: a bare product code (EAN-8,
 * EAN-13, UPC-A, GTIN-14), or a GS1 element string that also carries the
 * batch and the expiry date (a GS1 DataMatrix, a GS1-128).
 */

/** The group separator that ends a variable-length field, and that stands for FNC1. */
export const GS = '\u001d';

export interface ScannedCode {
  /** The product code as the scanned code holds it. */
  gtin: string;
  /** Empty when the code holds none. */
  batch_number: string;
  /** YYYY-MM-DD, or null when the code holds none. */
  expiry_date: string | null;
  /** Empty when the code holds none; no answer carries it. */
  serial_number: string;
}

/**
 * What may open an element string: FNC1 as read from a Data Matrix, or the
 * symbology identifier of a GS1 DataMatrix, GS1-128 or GS1 QR code. A reader
 * that drops FNC1 (Code 128, as the camera reader does) gives the element
 * string without any of these.
 */
const PREFIXES = [GS, ']d2', ']C1', ']Q3'];

/** GS1 character set 82, which batch and serial numbers are written in. */
const CSET_82 = /^[!"%&'()*+,\-./0-9:;<=>?A-Z_a-z]{1,20}$/;

type Field = 'gtin' | 'expiry' | 'production' | 'batch' | 'serial';

/**
 * The application identifiers read, with their data's length. 11 (the
 * production date) is read and dropped; any other identifier refuses the code.
 */
const IDENTIFIERS: Readonly<Record<string, { field: Field; length: number | 'variable' }>> = {
  '01': { field: 'gtin', length: 14 },
  '11': { field: 'production', length: 6 },
  '17': { field: 'expiry', length: 6 },
  '10': { field: 'batch', length: 'variable' },
  '21': { field: 'serial', length: 'variable' },
};

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** YYMMDD as a day of 2000 to 2099; day 00 is the last day of the month. Null when no such day exists. */
export function gs1Date(yymmdd: string): string | null {
  if (!/^\d{6}$/.test(yymmdd)) return null;
  const year = 2000 + Number(yymmdd.slice(0, 2));
  const month = Number(yymmdd.slice(2, 4));
  const day = Number(yymmdd.slice(4, 6));
  if (month < 1 || month > 12) return null;
  const last = daysInMonth(year, month);
  if (day > last) return null;
  return `${year}-${yymmdd.slice(2, 4)}-${String(day === 0 ? last : day).padStart(2, '0')}`;
}

/** The fields of an element string, or null when any part of it is not one this server reads. */
function elementString(text: string): Partial<Record<Field, string>> | null {
  const fields: Partial<Record<Field, string>> = {};
  let at = 0;
  while (at < text.length) {
    if (text[at] === GS) {
      at += 1;
      continue;
    }
    const identifier = IDENTIFIERS[text.slice(at, at + 2)];
    if (!identifier || fields[identifier.field] !== undefined) return null;
    at += 2;
    let value: string;
    if (identifier.length === 'variable') {
      const end = text.indexOf(GS, at);
      value = text.slice(at, end === -1 ? text.length : end);
      if (!CSET_82.test(value)) return null;
    } else {
      value = text.slice(at, at + identifier.length);
      if (!new RegExp(`^\\d{${identifier.length}}$`).test(value)) return null;
    }
    fields[identifier.field] = value;
    at += value.length;
  }
  return fields;
}

/**
 * Reads a scanned or typed code. 8 to 14 digits, blanks aside, are a bare
 * product code. Anything else must be a GS1 element string, opened or not
 * by FNC1 or a symbology identifier, that holds a product code (01) and
 * may hold an expiry date (17), a batch (10) and a serial number (21), the
 * last two ending at a group separator or at the end. Null for anything
 * else, including an expiry date that does not exist.
 */
export function parseScanCode(code: string): ScannedCode | null {
  const digits = code.replace(/\s+/g, '');
  if (/^\d{8,14}$/.test(digits)) {
    return { gtin: digits, batch_number: '', expiry_date: null, serial_number: '' };
  }
  const prefix = PREFIXES.find((candidate) => code.startsWith(candidate));
  const fields = elementString(prefix === undefined ? code : code.slice(prefix.length));
  if (!fields || fields.gtin === undefined) return null;
  let expiry: string | null = null;
  if (fields.expiry !== undefined) {
    expiry = gs1Date(fields.expiry);
    if (expiry === null) return null;
  }
  return { gtin: fields.gtin, batch_number: fields.batch ?? '', expiry_date: expiry, serial_number: fields.serial ?? '' };
}

/**
 * A product code as compared: digits only once blanks are removed, without
 * leading zeros, so that "3400930000120", "03400930000120" and
 * "3 400 930 000 120" are one product. Null for a blank or non-numeric text,
 * which matches nothing.
 */
export function gtinKey(text: string): string | null {
  const digits = text.replace(/\s+/g, '');
  if (!/^\d+$/.test(digits)) return null;
  const key = digits.replace(/^0+/, '');
  return key === '' ? null : key;
}

export function sameGtin(a: string, b: string): boolean {
  const key = gtinKey(a);
  return key !== null && key === gtinKey(b);
}
