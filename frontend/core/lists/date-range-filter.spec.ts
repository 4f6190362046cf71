import { describe, expect, it } from 'vitest';

import { filterDay } from './date-range-filter';

describe('filterDay', () => {
  const picked = new Date(2026, 1, 14, 16, 45);

  it.each([
    { label: 'a date picked in the calendar', value: picked, day: picked },
    { label: 'a day from the address, at local midnight', value: '2026-02-28', day: new Date(2026, 1, 28) },
    { label: 'the leap day of a leap year', value: '2028-02-29', day: new Date(2028, 1, 29) },
    { label: 'a day the calendar lacks', value: '2026-02-30', day: null },
    { label: 'the leap day of a common year', value: '2026-02-29', day: null },
    { label: 'month 13', value: '2026-13-01', day: null },
    { label: 'day 0', value: '2026-03-00', day: null },
    { label: 'a day written the French way', value: '14/02/2026', day: null },
    { label: 'a day with its time', value: '2026-02-14T10:00', day: null },
    { label: 'a date the picker could not read', value: new Date(Number.NaN), day: null },
    { label: 'an empty field', value: '', day: null },
    { label: 'no value', value: undefined, day: null },
  ])('$label', ({ value, day }) => {
    expect(filterDay(value)).toEqual(day);
  });
});
