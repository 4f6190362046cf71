import { DateAdapter, MatDateFormats } from '@angular/material/core';

/** A date field's text as read: a day, no date (a blank field), or 'invalid', a text that is no day. */
export type TypedDay = Date | null | 'invalid';

/** Reads a date field's text with the field's own adapter, so every date field refuses the same texts. */
export function readTypedDay(text: string, adapter: DateAdapter<Date>, formats: MatDateFormats): TypedDay {
  if (text.trim() === '') {
    return null;
  }
  const day = adapter.parse(text, formats.parse.dateInput);
  return day !== null && adapter.isValid(day) ? day : 'invalid';
}
