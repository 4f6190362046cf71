import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { DateAdapter, provideNativeDateAdapter } from '@angular/material/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { Subject } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { LocalDateAdapter } from '../../../core/dates/local-date-adapter';
import { fr } from '../../../i18n/fr';
import { Patient } from '../../../records/patient';
import { patientUrl } from '../../../records/patient.service';
import { PatientForm } from './patient-form';

const AWA: Patient = {
  id: 3,
  patient_number: 'PAT-2026-00003',
  first_name: 'Awa',
  last_name: 'Diop',
  phone: '+221 77 123 45 67',
  email: 'awa@exemple.sn',
  date_of_birth: '1990-04-12',
  gender: 'female',
  blood_type: 'O+',
  national_id: '1 234 567 890',
  photo: null,
  is_active: true,
  portal_email_conflict: false,
};

describe('PatientForm', () => {
  let http: HttpTestingController;
  let dialogRef: { close: ReturnType<typeof vi.fn>; disableClose: boolean; keydownEvents(): Subject<KeyboardEvent>; backdropClick(): Subject<MouseEvent> };

  function configure(data: { id: number } | null): void {
    dialogRef = { close: vi.fn(), disableClose: false, keydownEvents: () => new Subject(), backdropClick: () => new Subject() };
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideNativeDateAdapter(),
        { provide: DateAdapter, useClass: LocalDateAdapter },
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: MatDialogRef, useValue: dialogRef },
        { provide: MAT_DIALOG_DATA, useValue: data },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
  }

  afterEach(() => http.verify());

  async function settle(fixture: ComponentFixture<unknown>): Promise<void> {
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve));
    TestBed.tick();
    fixture.detectChanges();
  }

  async function open(data: { id: number } | null) {
    configure(data);
    const fixture = TestBed.createComponent(PatientForm);
    await settle(fixture);
    const element: HTMLElement = fixture.nativeElement;
    const fieldNamed = (label: string) =>
      [...element.querySelectorAll('mat-form-field')].find((field) => field.querySelector('mat-label')?.textContent?.trim() === label);
    return {
      fixture,
      element,
      view: () => ({
        spinner: element.querySelector('app-record-opening mat-spinner') !== null,
        failure: element.querySelector('app-load-failure [role="alert"] p')?.textContent ?? null,
        firstName: fieldNamed('Prénom')?.querySelector('input')?.value ?? null,
        save: element.querySelector('app-submit-button button') !== null,
      }),
      errorUnder: (label: string) => fieldNamed(label)?.querySelector('mat-error')?.textContent?.trim() || null,
      alert: () => element.querySelector('app-form-alert [role="alert"]')?.textContent?.trim() ?? null,
      async save() {
        element.querySelector<HTMLButtonElement>('app-submit-button button')!.click();
        await settle(fixture);
      },
      async retry() {
        element.querySelector<HTMLButtonElement>('app-load-failure button.retry')!.click();
        await settle(fixture);
      },
    };
  }

  describe('opening a patient', () => {
    it('shows the spinner and no Save while the patient is read, then the filled form', async () => {
      const dialog = await open({ id: 3 });
      expect(dialog.view()).toEqual({ spinner: true, failure: null, firstName: null, save: false });
      http.expectOne(patientUrl(3)).flush(AWA);
      await settle(dialog.fixture);
      expect(dialog.view()).toEqual({ spinner: false, failure: null, firstName: 'Awa', save: true });
    });

    it('after a failed read says why and offers a retry, never an empty form to save; the retry opens it', async () => {
      const dialog = await open({ id: 3 });
      http.expectOne(patientUrl(3)).flush(null, { status: 503, statusText: 'Unavailable' });
      await settle(dialog.fixture);
      expect(dialog.view()).toEqual({
        spinner: false,
        failure: expect.stringMatching(/^Impossible de charger cet enregistrement\. .*\(erreur 503\)\.$/),
        firstName: null,
        save: false,
      });

      await dialog.retry();
      expect(dialog.view()).toMatchObject({ spinner: true, save: false });
      http.expectOne(patientUrl(3)).flush(AWA);
      await settle(dialog.fixture);
      expect(dialog.view()).toEqual({ spinner: false, failure: null, firstName: 'Awa', save: true });
    });

    it('a new patient has the empty form and Save at once', async () => {
      const dialog = await open(null);
      http.expectNone(() => true);
      expect(dialog.view()).toEqual({ spinner: false, failure: null, firstName: '', save: true });
    });
  });

  describe('a refusal of the server', () => {
    it.each([
      { field: 'first_name', under: 'Prénom' },
      { field: 'date_of_birth', under: 'Date de naissance' },
      { field: 'gender', under: 'Genre' },
      { field: 'email', under: 'E-mail (facultatif)' },
      { field: 'national_id', under: "N° de pièce d'identité (facultatif)" },
      { field: 'blood_type', under: null },
      { field: 'photo', under: null },
      { field: null, under: null },
    ])('naming $field shows under $under, else in the alert line', async ({ field, under }) => {
      const dialog = await open({ id: 3 });
      http.expectOne(patientUrl(3)).flush(AWA);
      await settle(dialog.fixture);

      await dialog.save();
      http.expectOne((req) => req.method === 'PUT').flush({ code: 'refused', message: 'Refusé par la clinique.', field }, { status: 400, statusText: 'Bad Request' });
      await settle(dialog.fixture);

      if (under === null) {
        expect(dialog.alert()).toBe('Refusé par la clinique.');
      } else {
        expect(dialog.errorUnder(under)).toBe('Refusé par la clinique.');
        expect(dialog.alert()).toBeNull();
      }
      expect(dialogRef.close).not.toHaveBeenCalled();
    });
  });
});
