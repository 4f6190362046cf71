import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { Confirmation } from '../../../core/dialogs/confirmation';
import { environment } from '../../../core/environment';
import { LANGUAGE_KEY } from '../../../core/language/language.service';
import { USER_KEY } from '../../../core/session/auth.service';
import { Payment } from '../../../records/payment';
import { BAD_REQUEST, configureDialog, dialogView, settle } from '../../../core/dialogs/dialog-surroundings.testing';
import { InvoicePayments } from './invoice-payments';

const PAYMENTS_URL = `${environment.apiBaseUrl}/payments/`;

const VALIDATED: Payment = {
  id: 5,
  invoice: 12,
  invoice_number: 'FAC-2026-00012',
  patient_display: 'Awa Diop (P-0003)',
  amount: '5000.00',
  currency: 'XOF',
  method: 'cash',
  status: 'validated',
  date: '2026-12-13',
};

@Component({
  imports: [InvoicePayments],
  template: `<app-invoice-payments [invoiceId]="12" currency="XOF" [locked]="locked()" [balanceDue]="balance()" (changed)="changes = changes + 1" />`,
})
class Host {
  readonly locked = signal(false);
  readonly balance = signal('7000.00');
  changes = 0;
}

describe('InvoicePayments', () => {
  let answers: boolean[];
  let questions: string[];

  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem(LANGUAGE_KEY, 'fr');
    Element.prototype.scrollIntoView ??= () => undefined;
    answers = [];
    questions = [];
  });
  afterEach(() => document.body.replaceChildren());

  async function open(roles: string[], options: { locked?: boolean; balance?: string; payments?: Payment[] } = {}) {
    const surroundings = configureDialog(null, [
      {
        provide: Confirmation,
        useValue: {
          ask: (question: string) => {
            questions.push(question);
            return Promise.resolve(answers.shift() ?? false);
          },
        },
      },
    ]);
    localStorage.setItem(USER_KEY, JSON.stringify({ id: 2, username: 'someone', roles, language: 'fr', clinic: 1 }));
    const fixture = TestBed.createComponent(Host);
    fixture.componentInstance.locked.set(options.locked ?? false);
    fixture.componentInstance.balance.set(options.balance ?? '7000.00');
    await settle(fixture);
    const list = surroundings.http.expectOne((request) => request.url === PAYMENTS_URL && request.method === 'GET');
    expect(list.request.params.toString()).toBe('invoice=12&page_size=50');
    const payments = options.payments ?? [VALIDATED];
    list.flush({ count: payments.length, next: null, previous: null, results: payments });
    await settle(fixture);
    const view = dialogView(fixture);
    return { ...surroundings, fixture, view, host: fixture.componentInstance };
  }

  it.each([
    { roles: ['accountant'], locked: false, balance: '7000.00', entry: true, refund: false },
    { roles: ['clinic_admin'], locked: false, balance: '7000.00', entry: true, refund: true },
    { roles: ['secretary'], locked: false, balance: '7000.00', entry: false, refund: false },
    { roles: ['doctor'], locked: false, balance: '7000.00', entry: false, refund: false },
    { roles: ['clinic_admin'], locked: true, balance: '7000.00', entry: false, refund: true },
    { roles: ['clinic_admin'], locked: false, balance: '0.00', entry: false, refund: true },
  ])('$roles on a locked ($locked) invoice owing $balance: entry $entry, refund $refund', async ({ roles, locked, balance, entry, refund }) => {
    const { view } = await open(roles, { locked, balance });
    expect(view.element.querySelector('form.entry') !== null).toBe(entry);
    expect(view.element.querySelector('button.refund') !== null).toBe(refund);
  });

  it('offers the refund of validated payments only', async () => {
    const { view } = await open(['clinic_admin'], {
      payments: [VALIDATED, { ...VALIDATED, id: 6, status: 'pending' }, { ...VALIDATED, id: 7, status: 'refunded' }],
    });
    const rows = [...view.element.querySelectorAll('tr.mat-mdc-row')];
    expect(rows.map((row) => row.querySelector('button.refund') !== null)).toEqual([true, false, false]);
    expect(rows.map((row) => row.querySelector('app-status-chip')?.textContent?.trim())).toEqual(['Validé', 'En attente', 'Remboursé']);
  });

  it('shows the empty state without payments', async () => {
    const { view } = await open(['accountant'], { payments: [] });
    expect(view.text('app-empty-state')).toContain('Aucun paiement enregistré.');
  });

  it('refuses an amount of 0 before sending, keeps a refused entry as typed, and resets after a recorded one', async () => {
    const { http, fixture, view, host } = await open(['accountant']);
    await view.click('form.entry app-submit-button button');
    expect(view.errorUnder('Montant')).toBe('Le montant doit être positif');
    http.expectNone((request) => request.method === 'POST');

    await view.type('Montant', '9000');
    await view.click('form.entry app-submit-button button');
    http
      .expectOne((request) => request.method === 'POST')
      .flush({ code: 'amount_above_balance', message: 'Le montant dépasse le reste à payer (7 000 F CFA).', field: 'amount' }, BAD_REQUEST);
    await settle(fixture);
    expect(view.text('form.entry app-form-alert [role="alert"]')).toBe('Le montant dépasse le reste à payer (7 000 F CFA).');
    expect(view.input('Montant')!.value).toBe('9000');
    expect(host.changes).toBe(0);

    await view.type('Montant', '0.01');
    await view.click('form.entry app-submit-button button');
    const sent = http.expectOne((request) => request.method === 'POST');
    expect(sent.request.body).toEqual({ invoice: 12, amount: 0.01, method: 'cash', date: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/) });
    sent.flush({});
    await settle(fixture);
    http.expectOne((request) => request.url === PAYMENTS_URL).flush({ count: 0, next: null, previous: null, results: [] });
    await settle(fixture);
    expect(host.changes).toBe(1);
    expect(view.input('Montant')!.value).toBe('0');
  });

  it('asks before a refund with the amount as sent, sends nothing on no, and one refund at a time on yes', async () => {
    const { http, fixture, view, host } = await open(['clinic_admin']);
    await view.click('button.refund');
    expect(questions).toEqual(['Rembourser le paiement de 5000.00 ?']);
    http.expectNone(`${PAYMENTS_URL}5/refund/`);

    answers.push(true);
    await view.click('button.refund');
    expect(view.element.querySelector<HTMLButtonElement>('button.refund')!.disabled).toBe(true);
    await view.click('button.refund');
    http.expectOne(`${PAYMENTS_URL}5/refund/`).flush({});
    await settle(fixture);
    http.expectOne((request) => request.url === PAYMENTS_URL).flush({ count: 1, next: null, previous: null, results: [{ ...VALIDATED, status: 'refunded' }] });
    await settle(fixture);
    expect(host.changes).toBe(1);
    expect(questions.length).toBe(2);
  });
});
