import { TestBed } from '@angular/core/testing';
import { MAT_DATE_LOCALE } from '@angular/material/core';
import { describe, expect, it } from 'vitest';

import { LocalDateAdapter } from './local-date-adapter';

function adapter(locale: string): LocalDateAdapter {
  TestBed.resetTestingModule();
  TestBed.configureTestingModule({ providers: [LocalDateAdapter, { provide: MAT_DATE_LOCALE, useValue: locale }] });
  return TestBed.inject(LocalDateAdapter);
}

function day(date: Date | null): string | null {
  if (date === null) return null;
  if (Number.isNaN(date.getTime())) return 'refused';
  return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()} ${date.getHours()}:${date.getMinutes()}`;
}

describe('LocalDateAdapter', () => {
  // What each text reads as in French and in English: a day at local
  // midnight, no date (null) or a refusal. Neither engine's own parser is
  // ever asked, so Chromium and WebKitGTK read alike.
  it.each([
    { typed: '25/04/1990', fr: '1990-4-25 0:0', en: 'refused' },
    { typed: '04/25/1990', fr: 'refused', en: '1990-4-25 0:0' },
    { typed: '12/04/1990', fr: '1990-4-12 0:0', en: '1990-12-4 0:0' },
    { typed: '01/02/2026', fr: '2026-2-1 0:0', en: '2026-1-2 0:0' },
    { typed: '02/01/2026', fr: '2026-1-2 0:0', en: '2026-2-1 0:0' },
    { typed: '1/2/2026', fr: '2026-2-1 0:0', en: '2026-1-2 0:0' },
    { typed: '5.3.2025', fr: '2025-3-5 0:0', en: '2025-5-3 0:0' },
    { typed: '5-3-2025', fr: '2025-3-5 0:0', en: '2025-5-3 0:0' },
    { typed: '2026-02-01', fr: '2026-2-1 0:0', en: '2026-2-1 0:0' },
    { typed: ' 2025-03-05 ', fr: '2025-3-5 0:0', en: '2025-3-5 0:0' },
    { typed: '01/01/1000', fr: '1000-1-1 0:0', en: '1000-1-1 0:0' },
    // A two-digit year is never given a century.
    { typed: '1/2/26', fr: 'refused', en: 'refused' },
    { typed: '01/02/99', fr: 'refused', en: 'refused' },
    // Fragments, which a browser's parser would complete into some day.
    { typed: '12', fr: 'refused', en: 'refused' },
    { typed: '2026', fr: 'refused', en: 'refused' },
    { typed: '1/2', fr: 'refused', en: 'refused' },
    { typed: '2026-02', fr: 'refused', en: 'refused' },
    // Years that would go to the server on fewer than four digits, or more.
    { typed: '0012-01-01', fr: 'refused', en: 'refused' },
    { typed: '01/02/0999', fr: 'refused', en: 'refused' },
    { typed: '1/2/20260', fr: 'refused', en: 'refused' },
    // Days the calendar lacks.
    { typed: '31/04/2026', fr: 'refused', en: 'refused' },
    { typed: '29/02/2023', fr: 'refused', en: 'refused' },
    { typed: '2026-02-30', fr: 'refused', en: 'refused' },
    { typed: '13/13/2026', fr: 'refused', en: 'refused' },
    { typed: '0/1/2026', fr: 'refused', en: 'refused' },
    // Other texts.
    { typed: 'abc', fr: 'refused', en: 'refused' },
    { typed: 'Feb 1, 2026', fr: 'refused', en: 'refused' },
    { typed: '1 février 2026', fr: 'refused', en: 'refused' },
    { typed: '2026-02-01T10:00', fr: 'refused', en: 'refused' },
    { typed: '01/02/2026 x', fr: 'refused', en: 'refused' },
    // A blank field is no date at all.
    { typed: '', fr: null, en: null },
    { typed: '   ', fr: null, en: null },
  ])('reads $typed as $fr in French, $en in English', ({ typed, fr, en }) => {
    expect(day(adapter('fr').parse(typed, undefined))).toBe(fr);
    expect(day(adapter('en').parse(typed, undefined))).toBe(en);
  });

  it('takes a date value as it is, as the kit does', () => {
    const picked = new Date(2026, 1, 14, 16, 45);
    expect(day(adapter('fr').parse(picked, undefined))).toBe('2026-2-14 16:45');
  });
});
