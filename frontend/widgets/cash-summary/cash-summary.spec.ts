import { registerLocaleData } from '@angular/common';
import localeFr from '@angular/common/locales/fr';
import { Component, LOCALE_ID, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { environment } from '../../core/environment';
import { LANGUAGE_KEY } from '../../core/language/language.service';
import { PaymentFilterParams, PaymentSummary } from '../../records/payment';
import { configureDialog, dialogView, settle } from '../../core/dialogs/dialog-surroundings.testing';
import { CashSummary } from './cash-summary';

const SUMMARY_URL = `${environment.apiBaseUrl}/payments/summary/`;

const ANSWER: PaymentSummary = {
  status: 'validated',
  total: '33650.00',
  currency: 'XOF',
  count: 3,
  date_from: '2026-12-13',
  date_to: '2026-12-13',
  by_method: [
    { method: 'cash', count: 1, amount: '15650.00' },
    { method: 'card', count: 2, amount: '18000.00' },
  ],
};

@Component({
  imports: [CashSummary],
  template: `<app-cash-summary [params]="params()" [showLink]="link()" />`,
})
class Host {
  readonly params = signal<PaymentFilterParams>({});
  readonly link = signal(false);
}

describe('CashSummary', () => {
  beforeAll(() => registerLocaleData(localeFr));
  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem(LANGUAGE_KEY, 'fr');
  });

  async function open(params: PaymentFilterParams, link = false) {
    const surroundings = configureDialog(null, [provideRouter([]), { provide: LOCALE_ID, useValue: 'fr' }]);
    const fixture = TestBed.createComponent(Host);
    fixture.componentInstance.params.set(params);
    fixture.componentInstance.link.set(link);
    await settle(fixture);
    return { ...surroundings, fixture, view: dialogView(fixture), host: fixture.componentInstance };
  }

  const plain = (text: string | null) => (text ?? '').replace(/\s+/g, ' ').trim();

  it('asks for the day without a query, shows the spinner until the answer, then the total, count and methods', async () => {
    const { http, fixture, view } = await open({});
    expect(view.element.querySelector('mat-spinner')).not.toBeNull();
    expect(view.text('.title')).toBe('Total encaissé');
    const request = http.expectOne((candidate) => candidate.url === SUMMARY_URL);
    expect(request.request.params.keys()).toEqual([]);
    request.flush(ANSWER);
    await settle(fixture);
    expect(plain(view.text('.period'))).toBe("Aujourd'hui");
    expect(plain(view.text('.total'))).toBe('33 650 F CFA');
    expect(view.text('.count')).toBe('Paiements : 3');
    expect([...view.element.querySelectorAll('.methods li')].map((row) => [...row.children].map((part) => plain(part.textContent)).join(' '))).toEqual([
      'Espèces (1) 15 650 F CFA',
      'Carte (2) 18 000 F CFA',
    ]);
    expect(view.element.querySelector('a.all-payments')).toBeNull();
  });

  it.each([
    { params: { date_from: '2026-12-13', date_to: '2026-12-13' }, answer: {}, period: 'Le 13 déc. 2026' },
    { params: { date_from: '2026-12-01', date_to: '2026-12-13' }, answer: { date_from: '2026-12-01' }, period: 'Du 1 déc. 2026 au 13 déc. 2026' },
    { params: { date_from: '2026-12-01' }, answer: { date_from: '2026-12-01' }, period: 'Depuis le 1 déc. 2026' },
    { params: { date_to: '2026-12-13' }, answer: { date_from: null }, period: "Jusqu'au 13 déc. 2026" },
  ] as { params: PaymentFilterParams; answer: Partial<PaymentSummary>; period: string }[])('words the period of $params with the dates of the answer', async ({ params, answer, period }) => {
    const { http, fixture, view } = await open(params);
    http.expectOne((candidate) => candidate.url === SUMMARY_URL).flush({ ...ANSWER, ...answer });
    await settle(fixture);
    expect(plain(view.text('.period'))).toBe(period);
  });

  it("takes its title from the answer's status, and shows no method rows when there are none", async () => {
    const { http, fixture, view } = await open({ status: 'refunded' }, true);
    http.expectOne((candidate) => candidate.url === SUMMARY_URL).flush({ ...ANSWER, status: 'refunded', by_method: [] });
    await settle(fixture);
    expect(view.text('.title')).toBe('Total remboursé');
    expect(view.element.querySelector('.methods')).toBeNull();
    expect(view.text('a.all-payments')).toBe('Voir les paiements');
  });

  it('asks again only when the filters really change, and when told to', async () => {
    const { http, fixture, host, view } = await open({ status: 'validated' });
    http.expectOne((candidate) => candidate.url === SUMMARY_URL).flush(ANSWER);
    await settle(fixture);

    host.params.set({ status: 'validated' });
    await settle(fixture);
    http.expectNone((candidate) => candidate.url === SUMMARY_URL, 'the same filters in a new object');

    host.params.set({ status: 'validated', method: 'cash' });
    await settle(fixture);
    const changed = http.expectOne((candidate) => candidate.url === SUMMARY_URL, 'a filter added');
    expect(changed.request.params.toString()).toBe('status=validated&method=cash');
    changed.flush(ANSWER);
    await settle(fixture);

    fixture.debugElement.children[0].componentInstance.reload();
    await settle(fixture);
    http.expectOne((candidate) => candidate.url === SUMMARY_URL, 'reload');
    expect(view.element.querySelector('app-cash-summary')).not.toBeNull();
  });
});
