import { Injectable } from '@angular/core';
import { NativeDateAdapter } from '@angular/material/core';

import { parseIsoDate } from './iso-date';

const NUMERIC_DATE = /^\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})\s*$/;
const ISO_DATE = /^\s*(\d{4})-(\d{2})-(\d{2})\s*$/;

/**
 * The kit's native adapter reads a typed date with the browser's own parser,
 * which knows only the American order: "25/04/1990" typed in French is no
 * date at all, "12/04/1990" becomes the 4th of December, and "1990-04-12"
 * is read as UTC midnight, the 11th west of Greenwich. This one reads the
 * day, month and year in the order of the interface language (day first in
 * French, month first in English) and ISO dates as local days.
 */
@Injectable()
export class LocalDateAdapter extends NativeDateAdapter {
  override parse(value: unknown, parseFormat?: unknown): Date | null {
    if (typeof value === 'string') {
      const iso = ISO_DATE.exec(value);
      if (iso) {
        return this.validDay(Number(iso[1]), Number(iso[2]), Number(iso[3]));
      }
      const numeric = NUMERIC_DATE.exec(value);
      if (numeric) {
        const [first, second, year] = [Number(numeric[1]), Number(numeric[2]), Number(numeric[3])];
        const monthFirst = this.locale?.toString().toLowerCase().startsWith('en');
        return monthFirst ? this.validDay(year, first, second) : this.validDay(year, second, first);
      }
    }
    return super.parse(value, parseFormat);
  }

  /** That day at local midnight; an invalid date (31 April) when it does not exist, which the field refuses. */
  private validDay(year: number, month: number, day: number): Date {
    const date = parseIsoDate(`${year}-${month}-${day}`);
    return date.getMonth() === month - 1 && date.getDate() === day ? date : this.invalid();
  }
}
