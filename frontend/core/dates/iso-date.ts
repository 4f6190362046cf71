function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}

/**
 * The local calendar day of a date value as YYYY-MM-DD. Never through
 * `toISOString`: that writes the UTC day, which differs from the local one
 * for part of every day on any machine whose time zone is not UTC.
 */
export function toIsoDate(date: Date): string {
  return `${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}`;
}

/**
 * Local midnight of a YYYY-MM-DD day. `new Date(text)` would read the text as
 * UTC midnight and show the previous day anywhere west of Greenwich.
 */
export function parseIsoDate(text: string): Date {
  const [year, month, day] = text.split('-').map((piece) => Number.parseInt(piece, 10));
  const date = new Date(year, month - 1, day);
  // The two-argument form maps years 0 to 99 onto 1900 to 1999.
  date.setFullYear(year);
  return date;
}
