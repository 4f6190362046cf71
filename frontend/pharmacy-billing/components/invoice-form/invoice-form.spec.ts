import { TestBed } from '@angular/core/testing';
import { MatDialogRef } from '@angular/material/dialog';
import { Router } from '@angular/router';
import { Subject } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { Confirmation } from '../../../core/dialogs/confirmation';
import { environment } from '../../../core/environment';
import { LANGUAGE_KEY } from '../../../core/language/language.service';
import { USER_KEY } from '../../../core/session/auth.service';
import { Invoice } from '../../../records/invoice';
import { PARACETAMOL } from '../../../records/medication.testing';
import { MedicationScanner } from '../medication-scanner/medication-scanner';
import { BAD_REQUEST, configureDialog, dialogView, settle } from '../../../core/dialogs/dialog-surroundings.testing';
import { InvoiceForm } from './invoice-form';

const API = environment.apiBaseUrl;
const INVOICE_URL = `${API}/billing/12/`;
const isCatalogue = (url: string) => url === `${API}/pharmacy/medications/`;
const isDoctors = (url: string) => url === `${API}/doctors/`;
const isPayments = (url: string) => url === `${API}/payments/`;

const DRAFT: Invoice = {
  id: 12,
  number: null,
  status: 'draft',
  patient: 3,
  patient_display: 'Awa Diop (P-0003)',
  doctor: null,
  issue_date: '2026-12-13',
  currency: 'XOF',
  lines: [{ id: 40, description: 'Consultation', quantity: 1, unit_price: '5000.00', medication: null, sale_unit: 'unit', line_total: '5000.00' }],
  total_amount: '5000.00',
  vat_amount: '762.71',
  vat_rate: '0.18',
  amount_paid: '0.00',
  balance_due: '5000.00',
};

type FakeRef = { close: ReturnType<typeof vi.fn>; disableClose: boolean; keydownEvents(): Subject<KeyboardEvent>; backdropClick(): Subject<MouseEvent> };

describe('InvoiceForm', () => {
  let dialogRef: FakeRef;
  let keys: Subject<KeyboardEvent>;
  let backdrop: Subject<MouseEvent>;
  let answers: boolean[];

  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem(LANGUAGE_KEY, 'fr');
    Element.prototype.scrollIntoView ??= () => undefined;
    keys = new Subject();
    backdrop = new Subject();
    answers = [];
    dialogRef = { close: vi.fn(), disableClose: false, keydownEvents: () => keys, backdropClick: () => backdrop };
  });
  afterEach(() => document.body.replaceChildren());

  async function open(roles: string[], data: { id: string } | null, vatRate = '0.18') {
    const surroundings = configureDialog(data, [
      { provide: MatDialogRef, useValue: dialogRef },
      { provide: MedicationScanner, useValue: { scan: vi.fn(), reportUnknown: vi.fn() } },
      { provide: Confirmation, useValue: { ask: () => Promise.resolve(answers.shift() ?? false) } },
    ]);
    localStorage.setItem(
      USER_KEY,
      JSON.stringify({ id: 2, username: 'someone', roles, language: 'fr', clinic: 1, clinic_currency: 'XOF', clinic_vat_rate: vatRate }),
    );
    const fixture = TestBed.createComponent(InvoiceForm);
    await settle(fixture);
    const { http } = surroundings;
    // The pickers' lists, answered empty unless a test needs them.
    http
      .match((request) => isDoctors(request.url) || request.url === `${API}/patients/`).forEach((request) => request.flush({ count: 0, next: null, previous: null, results: [] }));
    http
      .match((request) => isCatalogue(request.url))
      .forEach((request) => request.flush({ count: 1, next: null, previous: null, results: [PARACETAMOL] }));
    await settle(fixture);
    const view = dialogView(fixture);
    return {
      ...surroundings,
      fixture,
      view,
      component: fixture.componentInstance,
      /** Answers the invoice read, and the payments block's list when it shows. */
      async answer(invoice: Invoice) {
        http.expectOne(INVOICE_URL).flush(invoice);
        await settle(fixture);
        http.match((request) => isPayments(request.url)).forEach((request) => request.flush({ count: 0, next: null, previous: null, results: [] }));
        await settle(fixture);
      },
      /** The workflow buttons offered, by their class. */
      buttons: () =>
        [...view.element.querySelectorAll('.workflow button')].map((button) =>
          ['pdf', 'medical-record', 'issue', 'cancel-invoice'].find((name) => button.classList.contains(name)),
        ),
    };
  }

  it('closes an existing invoice with true however it is closed, a new one with false', async () => {
    const existing = await open(['accountant'], { id: '12' });
    await existing.answer(DRAFT);
    expect(dialogRef.disableClose).toBe(true);
    keys.next(new KeyboardEvent('keydown', { key: 'Escape' }));
    backdrop.next(new MouseEvent('click'));
    await existing.view.click('button.close');
    await existing.view.click('button.back');
    expect(dialogRef.close.mock.calls).toEqual([[true], [true], [true], [true]]);

    TestBed.resetTestingModule();
    keys = new Subject();
    dialogRef = { close: vi.fn(), disableClose: false, keydownEvents: () => keys, backdropClick: () => backdrop };
    const fresh = await open(['accountant'], null);
    keys.next(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(dialogRef.close.mock.calls).toEqual([[false]]);
    fresh.http.verify();
  });

  it('shows a failed read with Back only: nothing that could be saved over the invoice', async () => {
    const { http, fixture, view } = await open(['clinic_admin'], { id: '12' });
    http.expectOne(INVOICE_URL).flush(null, { status: 500, statusText: 'Server Error' });
    await settle(fixture);
    expect(view.element.querySelector('app-load-failure')).not.toBeNull();
    expect(view.element.querySelector('app-submit-button')).toBeNull();
    expect(view.element.querySelector('.workflow')).toBeNull();
    expect(view.element.querySelector('app-patient-picker')).toBeNull();
    expect(view.text('button.back')).toBe('Retour');
    http.verify();
  });

  it('lets a secretary create an invoice, then stays open on it, read-only', async () => {
    const { http, fixture, view, component, notices, answer, buttons } = await open(['secretary'], null);
    component['header'].update((header) => ({ ...header, patient: 3 }));
    component['lineForms'].change(([line]) => [{ ...line!, description: 'Consultation', unit_price: 5000 }]);
    await view.click('app-submit-button button');
    const create = http.expectOne(`${API}/billing/`);
    expect(create.request.method).toBe('POST');
    expect(create.request.body.lines).toEqual([{ description: 'Consultation', quantity: 1, unit_price: 5000, medication: null, sale_unit: 'unit' }]);
    create.flush({ ...DRAFT });
    await settle(fixture);
    await answer(DRAFT);

    expect(notices).toEqual(['Facture créée avec succès.']);
    expect(dialogRef.close).not.toHaveBeenCalled();
    expect(view.text('.restricted-notice span')).toBe('Seuls un comptable ou un administrateur peuvent modifier une facture déjà créée.');
    // Nothing she may change: the line reads as text, not as fields.
    expect(view.input('Description')).toBeNull();
    expect([view.text('.lines-text .description'), view.text('.lines-text .quantity'), view.text('.lines-text .unit-price')]).toEqual([
      'Consultation',
      '1',
      '5 000 F CFA',
    ]);
    expect(view.element.querySelector('app-submit-button')).toBeNull();
    expect(buttons()).toEqual(['pdf']);
    http.expectNone((request) => request.method !== 'GET');
  });

  it('does not check a form it does not let the user change', async () => {
    const { component, answer } = await open(['doctor'], { id: '12' });
    await answer({ ...DRAFT, lines: [{ ...DRAFT.lines[0], description: '', quantity: 0 }] });
    expect(component['form']().invalid()).toBe(false);
    expect(component['lineForms'].forms().map((line) => line().invalid())).toEqual([false]);
  });

  it.each([
    { field: 'patient', label: 'Patient' },
    { field: 'issue_date', label: "Date d'émission" },
    { field: 'lines', label: null },
    { field: 'currency', label: null },
  ])('shows a save refusal naming $field where it can be seen', async ({ field, label }) => {
    const { http, fixture, view, answer } = await open(['accountant'], { id: '12' });
    await answer(DRAFT);
    await view.click('app-submit-button button');
    http.expectOne((request) => request.method === 'PUT').flush({ code: 'invalid', message: 'Refusé par le serveur.', field }, BAD_REQUEST);
    await settle(fixture);
    expect(view.shownError(label)).toBe('Refusé par le serveur.');
    expect(dialogRef.close).not.toHaveBeenCalled();
  });

  it('sends one issue however often it is pressed, then reloads the invoice and the stock', async () => {
    const { http, fixture, view, answer } = await open(['accountant'], { id: '12' });
    await answer(DRAFT);
    const issueButton = view.element.querySelector<HTMLButtonElement>('button.issue')!;
    issueButton.click();
    await settle(fixture);
    expect(issueButton.disabled).toBe(true);
    issueButton.click();
    await settle(fixture);
    http.expectOne(`${INVOICE_URL}issue/`).flush({});
    await settle(fixture);
    expect(view.element.querySelector('app-record-opening mat-spinner')).not.toBeNull();
    http.expectOne((request) => isCatalogue(request.url)).flush({ count: 0, next: null, previous: null, results: [] });
    await answer({ ...DRAFT, status: 'issued', number: 'FAC-2026-00012' });
    expect([view.text('h2 .title'), view.text('h2 app-status-chip')]).toEqual(['Facture FAC-2026-00012', 'Émise']);
    expect(view.element.querySelector('.action-error')).toBeNull();
  });

  it("shows a refused issue's own message, and asks before cancelling, sending nothing on no", async () => {
    const { http, fixture, view, answer } = await open(['clinic_admin'], { id: '12' });
    await answer(DRAFT);
    await view.click('button.issue');
    http
      .expectOne(`${INVOICE_URL}issue/`)
      .flush({ code: 'insufficient_stock', message: 'Stock insuffisant : Paracétamol 500 mg, il manque 30 comprimé.', field: null }, BAD_REQUEST);
    await settle(fixture);
    expect(view.text('.action-error')).toBe('Stock insuffisant : Paracétamol 500 mg, il manque 30 comprimé.');

    answers.push(false);
    await view.click('button.cancel-invoice');
    http.expectNone(`${INVOICE_URL}cancel/`);
    answers.push(true);
    await view.click('button.cancel-invoice');
    http.expectOne(`${INVOICE_URL}cancel/`).flush({});
    await settle(fixture);
    expect(view.element.querySelector('.action-error')).toBeNull();
  });

  it('estimates a new invoice so that a whole VAT stays whole', async () => {
    const { fixture, view, component } = await open(['accountant'], null);
    component['lineForms'].change(([line]) => [{ ...line!, quantity: '1', unit_price: 1180 }]);
    await settle(fixture);
    expect(view.text('.totals .total dd')?.replace(/\s/g, ' ')).toBe('1 180 F CFA');
    expect([view.text('.totals .vat dt'), view.text('.totals .vat dd')?.replace(/\s/g, ' ')]).toEqual(['dont TVA (18 %)', '180 F CFA']);
  });

  it("offers the catalogue's medications in a line's choice once it is opened", async () => {
    const { fixture, view } = await open(['accountant'], null);
    await view.choose('Médicament (facultatif)', 'Paracétamol 500 mg (comprimé (boîte de 20))');
    expect(view.input('Description')!.value).toBe('Paracétamol 500 mg — boîte de 20 comprimé');
    await settle(fixture);
    expect(view.hintUnder('Médicament (facultatif)')).toBe('Stock disponible : 2 × boîte + 5 × comprimé');
  });

  it('offers the sale units of a packaged medication and its stock under the choice', async () => {
    const { fixture, view, component } = await open(['accountant'], null);
    component['onMedicationChosen'](0, PARACETAMOL.id);
    await settle(fixture);
    expect(view.hintUnder('Médicament (facultatif)')).toBe('Stock disponible : 2 × boîte + 5 × comprimé');
    expect(view.input('Description')!.value).toBe('Paracétamol 500 mg — boîte de 20 comprimé');
    await view.choose('Vendu par', 'comprimé');
    expect(view.input('Description')!.value).toBe('Paracétamol 500 mg (comprimé)');
    expect(view.input('Prix unitaire TTC')!.value).toBe('25');
  });

  describe('a long invoice', () => {
    const LONG: Invoice = {
      ...DRAFT,
      lines: Array.from({ length: 9 }, (_, index) => ({ ...DRAFT.lines[0], id: 40 + index, description: `Soin ${index + 1}` })),
    };
    let frames: Map<number, FrameRequestCallback>;
    let nextId: number;

    beforeEach(() => {
      frames = new Map();
      nextId = 0;
      vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
        frames.set(++nextId, callback);
        return nextId;
      });
      vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
    });
    afterEach(() => vi.unstubAllGlobals());

    function nextFrame(): void {
      const due = [...frames.values()];
      frames.clear();
      due.forEach((callback) => callback(performance.now()));
    }

    async function drawUntilComplete(fixture: Parameters<typeof settle>[0]): Promise<void> {
      for (let frame = 0; frame < 10 && frames.size > 0; frame++) {
        nextFrame();
        await settle(fixture);
      }
    }

    it('builds its payments block once the last line is drawn, not with the first screen', async () => {
      const { http, fixture, view, answer } = await open(['accountant'], { id: '12' });
      await answer(LONG);
      expect(view.element.querySelectorAll('app-invoice-line').length).toBeLessThan(LONG.lines.length);
      expect(view.element.querySelector('app-invoice-payments')).toBeNull();
      http.expectNone((request) => isPayments(request.url));
      // Typed into the first screen while the rest is still to come: kept.
      const first = view.input('Description')!;
      first.value = 'Soin 1 revu';
      first.dispatchEvent(new Event('input'));

      await drawUntilComplete(fixture);
      const descriptions = [...view.element.querySelectorAll<HTMLInputElement>('app-invoice-line .description input')].map((input) => input.value);
      expect(descriptions).toEqual(['Soin 1 revu', ...LONG.lines.slice(1).map((line) => line.description)]);
      expect(view.element.querySelector('app-invoice-payments')).not.toBeNull();
      http.expectOne((request) => isPayments(request.url)).flush({ count: 0, next: null, previous: null, results: [] });
    });

    it('refuses a save whose invalid line is not drawn yet, and shows that line in error', async () => {
      const { http, fixture, view, answer } = await open(['accountant'], { id: '12' });
      await answer({ ...LONG, lines: LONG.lines.map((line, index) => (index === 8 ? { ...line, description: '' } : line)) });
      expect(view.element.querySelectorAll('app-invoice-line').length).toBeLessThan(9);

      await view.click('app-submit-button button');
      await settle(fixture);
      http.expectNone((request) => request.method === 'PUT');
      const last = view.element.querySelectorAll('app-invoice-line')[8]!;
      expect(last.querySelector('.description')!.classList).toContain('mat-form-field-invalid');
      expect(last.querySelector('.description mat-error')!.textContent!.trim()).toBe('Description requise');
    });

    it('saves every line, those not drawn yet included, with what was typed before they were', async () => {
      const { http, fixture, view, answer } = await open(['accountant'], { id: '12' });
      await answer(LONG);
      const first = view.input('Description')!;
      first.value = 'Soin 1 revu';
      first.dispatchEvent(new Event('input'));

      await view.click('app-submit-button button');
      const update = http.expectOne((request) => request.method === 'PUT');
      expect(update.request.body.lines.map((line: { description: string }) => line.description)).toEqual([
        'Soin 1 revu',
        ...LONG.lines.slice(1).map((line) => line.description),
      ]);
      update.flush({});
      await settle(fixture);
      expect(dialogRef.close).toHaveBeenCalledWith(true);
    });

    it('shows a read-only one whole at once, its payments with it', async () => {
      const { view, answer } = await open(['doctor'], { id: '12' });
      await answer(LONG);
      expect([...view.element.querySelectorAll('.lines-text .description')].map((cell) => cell.textContent!.trim())).toEqual(
        LONG.lines.map((line) => line.description),
      );
      expect(view.element.querySelector('app-invoice-payments')).not.toBeNull();
    });
  });
});
