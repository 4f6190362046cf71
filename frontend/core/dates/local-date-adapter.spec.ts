import { TestBed } from '@angular/core/testing';
import { MAT_DATE_LOCALE } from '@angular/material/core';
import { describe, expect, it } from 'vitest';

import { LocalDateAdapter } from './local-date-adapter';

function adapter(locale: string): LocalDateAdapter {
  TestBed.configureTestingModule({ providers: [LocalDateAdapter, { provide: MAT_DATE_LOCALE, useValue: locale }] });
  return TestBed.inject(LocalDateAdapter);
}

function day(date: Date | null): string | null {
  if (date === null) return null;
  if (Number.isNaN(date.getTime())) return 'invalid';
  return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()} ${date.getHours()}:${date.getMinutes()}`;
}

describe('LocalDateAdapter', () => {
  it.each([
    { locale: 'fr', typed: '25/04/1990', read: '1990-4-25 0:0' },
    { locale: 'fr', typed: '12/04/1990', read: '1990-4-12 0:0' },
    { locale: 'fr', typed: '5.3.2025', read: '2025-3-5 0:0' },
    { locale: 'en', typed: '04/25/1990', read: '1990-4-25 0:0' },
    { locale: 'en', typed: '12/04/1990', read: '1990-12-4 0:0' },
    { locale: 'fr', typed: '1990-04-12', read: '1990-4-12 0:0' },
    { locale: 'en', typed: ' 2025-03-05 ', read: '2025-3-5 0:0' },
    { locale: 'fr', typed: '31/04/1990', read: 'invalid' },
    { locale: 'en', typed: '02/29/2023', read: 'invalid' },
    { locale: 'fr', typed: '', read: null },
  ])('reads "$typed" in $locale as $read', ({ locale, typed, read }) => {
    expect(day(adapter(locale).parse(typed, undefined))).toBe(read);
  });
});
