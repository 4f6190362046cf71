import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, TestRequest, provideHttpClientTesting } from '@angular/common/http/testing';
import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { disabled, form, required, validate } from '@angular/forms/signals';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { fr } from '../../i18n/fr';
import { PATIENTS_URL } from '../../records/patient.service';
import { PatientPicker } from './patient-picker';

const AWA = { id: 7, patient_number: 'PAT-2026-00012', first_name: 'Awa', last_name: 'Diop' };
const MOUSSA = { id: 9, patient_number: 'PAT-2026-00014', first_name: 'Moussa', last_name: 'Ba' };

/** A form that concerns one patient, as the appointment and consultation forms are. */
@Component({
  imports: [PatientPicker],
  template: `<app-patient-picker [field]="form.patient" [(display)]="display" />`,
})
class ConsultationForm {
  readonly model = signal({ patient: null as number | null });
  readonly withMessage = signal(true);
  readonly form = form(this.model, (path) => {
    required(path.patient, { message: 'Patient requis' });
    // A rule without a message of its own.
    validate(path.patient, ({ value }) => (value() === 13 ? { kind: 'unlucky' } : undefined));
  });
  readonly display = signal('');
}

/** A form with a choice that belongs to the chosen patient, as the prescription form's consultation does. */
@Component({
  imports: [PatientPicker],
  template: `
    <app-patient-picker
      [field]="form.patient"
      [(display)]="display"
      [disabled]="lockedByPage()"
      placeholder="Nom ou n° patient"
      (typing)="onTyping($event)"
      (chose)="onChose($event.id)"
    />
  `,
})
class PrescriptionForm {
  readonly model = signal({ patient: 7 as number | null, consultation: 31 as number | null });
  readonly lockedByPage = signal(false);
  readonly lockedByForm = signal(false);
  readonly form = form(this.model, (path) => {
    required(path.patient);
    disabled(path.patient, () => this.lockedByForm());
  });
  readonly display = signal('Awa Diop (PAT-2026-00012)');
  readonly events: string[] = [];

  onTyping(text: string): void {
    this.events.push(`typing ${text}`);
    this.model.update((model) => ({ ...model, consultation: null }));
  }

  onChose(id: number): void {
    this.events.push(`chose ${id}`);
    this.model.update((model) => ({ ...model, consultation: null }));
  }
}

describe('PatientPicker', () => {
  let http: HttpTestingController;

  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
  });

  async function open() {
    const fixture = TestBed.createComponent(ConsultationForm);
    await settle(fixture);
    const element: HTMLElement = fixture.nativeElement;
    return { fixture, page: fixture.componentInstance, element, input: element.querySelector('input')! };
  }

  async function settle(fixture: { whenStable(): Promise<unknown>; detectChanges(): void }): Promise<void> {
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve));
    TestBed.tick();
    fixture.detectChanges();
  }

  function pending(): TestRequest[] {
    return http.match((request) => request.url === PATIENTS_URL);
  }

  function query(request: TestRequest): Record<string, string> {
    const params = request.request.params;
    return Object.fromEntries(params.keys().map((key) => [key, params.get(key)!]));
  }

  function answer(request: TestRequest, ...patients: object[]): void {
    request.flush({ count: patients.length, next: null, previous: null, results: patients });
  }

  it('asks for the first ten patients once when the form opens, with the empty search present', async () => {
    await open();
    const requests = pending();
    expect(requests.map(query)).toEqual([{ search: '', page_size: '10' }]);
  });

  it('offers each patient as name and number; choosing one keeps the query and sends nothing', async () => {
    const { fixture, page, input } = await open();
    answer(pending()[0], AWA, MOUSSA);
    input.value = 'di';
    input.dispatchEvent(new Event('input'));
    await settle(fixture);
    const [search] = pending();
    expect(query(search)).toEqual({ search: 'di', page_size: '10' });
    answer(search, AWA);
    input.click();
    await settle(fixture);

    const options = [...document.querySelectorAll<HTMLElement>('mat-option')];
    expect(options.map((option) => option.textContent?.trim())).toEqual(['Awa Diop (PAT-2026-00012)']);
    options[0].click();
    await settle(fixture);

    expect(page.model().patient).toBe(7);
    expect(page.display()).toBe('Awa Diop (PAT-2026-00012)');
    expect(input.value).toBe('Awa Diop (PAT-2026-00012)');
    expect(pending()).toEqual([]);
  });

  describe('its list of patients', () => {
    const shown = (): string[] =>
      [...document.querySelectorAll('.mat-mdc-autocomplete-visible mat-option')].map((option) => option.textContent?.trim() ?? '');

    const key = (input: HTMLInputElement, init: KeyboardEventInit & { keyCode: number }) =>
      input.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));

    it.each<{ how: string; act: (input: HTMLInputElement) => void; opens: boolean }>([
      // Save puts the caret in an empty picker: its list would cover the errors under the fields below.
      { how: 'the focus alone', act: (input) => input.focus(), opens: false },
      {
        how: 'typing',
        act: (input) => {
          input.focus();
          input.value = 'a';
          input.dispatchEvent(new Event('input'));
        },
        opens: true,
      },
      { how: 'Down', act: (input) => (input.focus(), key(input, { key: 'ArrowDown', keyCode: 40 })), opens: true },
      { how: 'Up', act: (input) => (input.focus(), key(input, { key: 'ArrowUp', keyCode: 38 })), opens: true },
      { how: 'Alt+Down', act: (input) => (input.focus(), key(input, { key: 'ArrowDown', keyCode: 40, altKey: true })), opens: true },
      { how: 'a click', act: (input) => (input.focus(), input.click()), opens: true },
    ])('opens on $how: $opens', async ({ act, opens }) => {
      const { fixture, input } = await open();
      answer(pending()[0], AWA, MOUSSA);
      await settle(fixture);
      act(input);
      await settle(fixture);
      // A search typed asks again: the answer is the same two patients.
      pending().forEach((request) => answer(request, AWA, MOUSSA));
      await settle(fixture);
      await settle(fixture);
      expect(shown()).toEqual(opens ? ['Awa Diop (PAT-2026-00012)', 'Moussa Ba (PAT-2026-00014)'] : []);
    });
  });

  it('drops the choice at the next keystroke, so the form fails its rule although the field shows text', async () => {
    const { fixture, page, input, element } = await open();
    page.model.set({ patient: 7 });
    page.display.set('Awa Diop (PAT-2026-00012)');
    await settle(fixture);

    input.value = 'Awa Diop (PAT-2026-0001';
    input.dispatchEvent(new Event('input'));
    input.dispatchEvent(new Event('blur'));
    await settle(fixture);

    expect(page.model().patient).toBeNull();
    expect(page.form().valid()).toBe(false);
    expect(input.value).toBe('Awa Diop (PAT-2026-0001');
    expect(element.querySelector('mat-error')?.textContent?.trim()).toBe('Patient requis');
  });

  it('shows "Patient invalide" for a rule without a message', async () => {
    const { fixture, page, element } = await open();
    page.model.set({ patient: 13 });
    page.form.patient().markAsTouched();
    await settle(fixture);
    expect(element.querySelector('mat-error')?.textContent?.trim()).toBe('Patient invalide');
  });

  describe('in a form with a choice that depends on the patient', () => {
    async function openPrescription(lock: { page?: boolean; form?: boolean } = {}) {
      const fixture = TestBed.createComponent(PrescriptionForm);
      fixture.componentInstance.lockedByPage.set(lock.page ?? false);
      fixture.componentInstance.lockedByForm.set(lock.form ?? false);
      await settle(fixture);
      const element: HTMLElement = fixture.nativeElement;
      return { fixture, page: fixture.componentInstance, input: element.querySelector('input')! };
    }

    it('tells the form of each keystroke and of the choice, so that it clears what belonged to the patient before', async () => {
      const { fixture, page, input } = await openPrescription();
      answer(pending()[0], AWA, MOUSSA);
      input.value = 'Mo';
      input.dispatchEvent(new Event('input'));
      await settle(fixture);
      expect(page.model()).toEqual({ patient: null, consultation: null });

      page.model.update((model) => ({ ...model, consultation: 40 }));
      answer(pending()[0], MOUSSA);
      input.click();
      await settle(fixture);
      document.querySelector<HTMLElement>('mat-option')!.click();
      await settle(fixture);

      expect(page.model()).toEqual({ patient: 9, consultation: null });
      expect(page.events).toEqual(['typing Mo', 'chose 9']);
    });

    it.each([
      { label: 'open', lock: {}, disabled: false },
      { label: 'disabled by the page', lock: { page: true }, disabled: true },
      { label: 'disabled by the form', lock: { form: true }, disabled: true },
    ])('is $label, with its placeholder', async ({ lock, disabled }) => {
      const { input } = await openPrescription(lock);
      expect(input.disabled).toBe(disabled);
      expect(input.placeholder).toBe('Nom ou n° patient');
    });
  });
});
