/**
 * CSV exports as spreadsheet programs open them: UTF-8 with a byte-order mark
 * (without it Excel reads "Kéïta" as "KÃ©Ã¯ta"), commas, CRLF line ends,
 * fields quoted when they hold a comma, a quote or a line break.
 */

export type CsvValue = string | number | boolean | null | undefined;

const BOM = '\uFEFF';

// A cell that starts like a formula is run by the spreadsheet when the file
// is opened: a patient named "=HYPERLINK(...)" must stay a name.
const FORMULA_START = /^[=@\t\r]|^[+-](?![\d\s().-]*$)/;

function cell(value: CsvValue): string {
  let text = value === null || value === undefined ? '' : String(value);
  if (FORMULA_START.test(text)) text = `'${text}`;
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function toCsv(header: readonly string[], rows: readonly (readonly CsvValue[])[]): Buffer {
  const lines = [header, ...rows].map((row) => row.map(cell).join(','));
  return Buffer.from(BOM + lines.join('\r\n') + '\r\n', 'utf8');
}
