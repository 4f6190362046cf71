import { Injectable } from '@angular/core';
import { NativeDateAdapter } from '@angular/material/core';

import { parseIsoDate } from './iso-date';

const NUMERIC_DATE = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/;
const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
/** The server writes a day's year on four digits: a lower year would go out short and be refused there. */
const FIRST_YEAR = 1000;

/**
 * Reads a typed date in the order of the interface language, and nothing
 * else. The kit's native adapter hands the text to the browser's own parser,
 * which knows only the American order ("12/04/1990" the 4th of December even
 * in French), reads "1990-04-12" as UTC midnight (the 11th west of
 * Greenwich), and makes a day out of any fragment, differently in each
 * engine: "12" was 1 December 2001 in Chromium and the year 12 in the
 * program's window, "2026" 1 January.
 *
 * A day is written whole: day, month and year, day first in French, month
 * first in English, or YYYY-MM-DD in either; separated by "/", "." or "-";
 * day and month on one or two digits, the year on four, from 1000. A year on
 * two digits is refused rather than guessed: a birth date "1/2/25" may be a
 * baby's or an elder's, and no century rule gets both right. Any other text,
 * and a day the calendar lacks (31/04), reads as an invalid date, which the
 * fields refuse under themselves; a blank text is no date.
 */
@Injectable()
export class LocalDateAdapter extends NativeDateAdapter {
  override parse(value: unknown, parseFormat?: unknown): Date | null {
    if (typeof value !== 'string') {
      return super.parse(value, parseFormat);
    }
    const text = value.trim();
    if (text === '') {
      return null;
    }
    const iso = ISO_DATE.exec(text);
    if (iso) {
      return this.validDay(Number(iso[1]), Number(iso[2]), Number(iso[3]));
    }
    const numeric = NUMERIC_DATE.exec(text);
    if (numeric) {
      const [first, second, year] = [Number(numeric[1]), Number(numeric[2]), Number(numeric[3])];
      const monthFirst = this.locale?.toString().toLowerCase().startsWith('en');
      return monthFirst ? this.validDay(year, first, second) : this.validDay(year, second, first);
    }
    return this.invalid();
  }

  /** That day at local midnight; an invalid date (31 April, the year 999) when there is no such day to send. */
  private validDay(year: number, month: number, day: number): Date {
    if (year < FIRST_YEAR) {
      return this.invalid();
    }
    const date = parseIsoDate(`${year}-${month}-${day}`);
    return date.getMonth() === month - 1 && date.getDate() === day ? date : this.invalid();
  }
}
