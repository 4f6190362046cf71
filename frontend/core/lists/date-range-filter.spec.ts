import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { DateAdapter, MAT_DATE_LOCALE, provideNativeDateAdapter } from '@angular/material/core';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { en } from '../../i18n/en';
import { fr } from '../../i18n/fr';
import { LocalDateAdapter } from '../dates/local-date-adapter';
import { DateRangeFilter, filterDay } from './date-range-filter';
import { FilterValue, ListNavigation } from './list-navigation';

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

/** A list's filters as the address would hold them, and each change the filter asks for. */
class FakeList {
  readonly values = signal<Record<string, FilterValue>>({});
  readonly changes: [string, FilterValue][] = [];

  filter(name: string): FilterValue {
    return this.values()[name];
  }

  setFilter(name: string, value: FilterValue): void {
    this.changes.push([name, value]);
    this.values.update((values) => ({ ...values, [name]: value instanceof Date ? toDay(value) : (value ?? undefined) }));
  }
}

function toDay(date: Date): string {
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
}

@Component({
  imports: [DateRangeFilter],
  template: `<app-date-range-filter [list]="list" />`,
})
class FilterBar {
  readonly list = new FakeList() as unknown as ListNavigation;
}

describe('DateRangeFilter', () => {
  beforeEach(() => TestBed.resetTestingModule());

  async function render(language: 'fr' | 'en', address: Readonly<Record<string, string | undefined>>) {
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideNativeDateAdapter(),
        { provide: DateAdapter, useClass: LocalDateAdapter },
        { provide: MAT_DATE_LOCALE, useValue: language },
        provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: language } }),
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(language === 'fr' ? fr : en, language);
    transloco.setActiveLang(language);
    const fixture = TestBed.createComponent(FilterBar);
    const list = fixture.componentInstance.list as unknown as FakeList;
    list.values.set({ ...address });
    await fixture.whenStable();
    const root = fixture.nativeElement as HTMLElement;
    const input = (end: 'from' | 'to') => root.querySelector(`.date-${end} input`) as HTMLInputElement;
    return {
      fixture,
      list,
      input,
      /** Types or pastes the text, then leaves the field. */
      type: async (end: 'from' | 'to', text: string) => {
        input(end).value = text;
        input(end).dispatchEvent(new Event('input'));
        input(end).dispatchEvent(new Event('change'));
        await fixture.whenStable();
      },
      error: (end: 'from' | 'to') => root.querySelector(`.date-${end} mat-error`)?.textContent?.trim() ?? '',
      period: () => root.querySelector('.shown-period[role="status"]')?.textContent?.trim() ?? '',
    };
  }

  // The To field of a list filtered on February, or on nothing, given a text.
  const FEBRUARY = { dateFrom: '2026-02-01', dateTo: '2026-02-10' };
  it.each([
    { label: 'a day sets its end', language: 'fr', address: FEBRUARY, typed: '28/02/2026', change: '2026-02-28', error: '', period: '' },
    { label: 'a day sets its end', language: 'en', address: FEBRUARY, typed: '2/28/2026', change: '2026-02-28', error: '', period: '' },
    { label: 'an empty text clears its end', language: 'fr', address: FEBRUARY, typed: '', change: null, error: '', period: '' },
    { label: 'the same day changes nothing', language: 'fr', address: FEBRUARY, typed: '10/02/2026', change: undefined, error: '', period: '' },
    {
      label: 'a day the calendar lacks keeps the end',
      language: 'fr',
      address: FEBRUARY,
      typed: '31/02/2026',
      change: undefined,
      error: 'Date invalide',
      period: 'Liste affichée : du 01/02/2026 au 10/02/2026',
    },
    {
      label: 'a two-digit year keeps the end',
      language: 'fr',
      address: { dateTo: '2026-02-10' },
      typed: '1/2/26',
      change: undefined,
      error: 'Date invalide',
      period: "Liste affichée : jusqu'au 10/02/2026",
    },
    {
      label: 'a day in the other order keeps the end',
      language: 'en',
      address: { dateFrom: '2026-02-01' },
      typed: '28/02/2026',
      change: undefined,
      error: 'Invalid date',
      period: 'Showing: since 2/1/2026',
    },
    {
      label: 'a fragment sets nothing on a list without a period',
      language: 'fr',
      address: {},
      typed: '12',
      change: undefined,
      error: 'Date invalide',
      period: 'Liste affichée : toutes les dates',
    },
    {
      label: 'letters set nothing on a list without a period',
      language: 'en',
      address: {},
      typed: 'abc',
      change: undefined,
      error: 'Invalid date',
      period: 'Showing: all dates',
    },
  ] as const)('$label ($language, $typed)', async ({ language, address, typed, change, error, period }) => {
    const bar = await render(language, address);
    await bar.type('to', typed);

    const changes = bar.list.changes.map(([name, value]) => [name, value instanceof Date ? toDay(value) : value]);
    expect(changes).toEqual(change === undefined ? [] : [['dateTo', change]]);
    expect(bar.input('to').value).toBe(typed);
    expect(bar.error('to')).toBe(error);
    expect(bar.error('from')).toBe('');
    expect(bar.period()).toBe(period);
  });

  it('lets go of the refusal once the text is a day again, or empty', async () => {
    const bar = await render('fr', FEBRUARY);
    await bar.type('to', '31/02/2026');
    await bar.type('to', '27/02/2026');
    expect([bar.error('to'), bar.period()]).toEqual(['', '']);
    expect(bar.list.values()).toEqual({ dateFrom: '2026-02-01', dateTo: '2026-02-27' });

    await bar.type('to', '31/02/2026');
    await bar.type('to', '');
    expect([bar.error('to'), bar.period()]).toEqual(['', '']);
    expect(bar.list.values()).toEqual({ dateFrom: '2026-02-01', dateTo: undefined });
  });

  it('speaks of the period while either field is refused', async () => {
    const bar = await render('fr', FEBRUARY);
    await bar.type('from', 'abc');
    await bar.type('to', '31/02/2026');
    await bar.type('to', '20/02/2026');
    expect([bar.error('from'), bar.error('to')]).toEqual(['Date invalide', '']);
    expect(bar.period()).toBe('Liste affichée : du 01/02/2026 au 20/02/2026');
  });

  it("keeps a refused text while another filter changes, and takes the address's new day when it comes", async () => {
    const bar = await render('fr', FEBRUARY);
    await bar.type('to', '31/02/2026');

    bar.list.values.update((values) => ({ ...values, action: 'login' }));
    await bar.fixture.whenStable();
    expect([bar.input('to').value, bar.error('to')]).toEqual(['31/02/2026', 'Date invalide']);

    // Back to an address with another day.
    bar.list.values.set({ dateFrom: '2026-02-01', dateTo: '2026-02-20' });
    await bar.fixture.whenStable();
    expect([bar.input('to').value, bar.error('to'), bar.period()]).toEqual(['20/02/2026', '', '']);
  });
});
