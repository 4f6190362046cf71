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
import { USER_KEY } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { Consultation } from '../../../records/consultation';
import { consultationUrl } from '../../../records/consultation.service';
import { ConsultationForm } from './consultation-form';

const STORED: Consultation = {
  id: 5,
  patient: 3,
  patient_display: 'Awa Diop',
  doctor: 1,
  doctor_display: 'Dr Mamadou Ndiaye',
  appointment: 11,
  date: '2026-03-05T09:30:00.000Z',
  is_follow_up: false,
  chief_complaint: 'Toux',
  diagnosis: 'Bronchite',
  treatment_plan: 'Repos',
  status: 'draft',
};

const REFUSED = { status: 400, statusText: 'Bad Request' };

describe('ConsultationForm, marking as completed', () => {
  let http: HttpTestingController;
  let fixture: ComponentFixture<ConsultationForm>;

  beforeEach(() => {
    Element.prototype.scrollIntoView ??= () => undefined;
    localStorage.setItem(USER_KEY, JSON.stringify({ id: 4, username: 'mndiaye', first_name: 'Mamadou', last_name: 'Ndiaye', roles: ['doctor'], doctor_id: 1, language: 'fr' }));
  });

  afterEach(() => {
    localStorage.clear();
    document.body.replaceChildren();
    http.verify();
  });

  async function settle(): Promise<void> {
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve));
    TestBed.tick();
    fixture.detectChanges();
  }

  async function openStored(): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideNativeDateAdapter(),
        { provide: DateAdapter, useClass: LocalDateAdapter },
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: MatDialogRef, useValue: { close: vi.fn(), disableClose: false, keydownEvents: () => new Subject(), backdropClick: () => new Subject() } },
        { provide: MAT_DIALOG_DATA, useValue: { id: STORED.id } },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    fixture = TestBed.createComponent(ConsultationForm);
    await settle();
    http.expectOne(consultationUrl(STORED.id)).flush(STORED);
    await settle();
    http.match(() => true).forEach((request) => request.flush({ count: 0, next: null, previous: null, results: [] }));
    await settle();
    return fixture.nativeElement;
  }

  // Whatever was typed is saved first, through the save path; a failed save
  // stops the status; a failed status change leaves the form as it stands.
  it.each([
    { label: 'unchanged', typed: null, put: null, patch: 'ok', sent: ['PATCH'], readAgain: true },
    { label: 'typed, saved', typed: 'Repos, hydratation', put: 'ok', patch: 'ok', sent: ['PUT', 'PATCH'], readAgain: true },
    { label: 'typed, save refused', typed: 'Repos, hydratation', put: 'refused', patch: null, sent: ['PUT'], readAgain: false },
    { label: 'unchanged, status refused', typed: null, put: null, patch: 'refused', sent: ['PATCH'], readAgain: false },
  ])('$label: sends $sent', async ({ typed, put, patch, sent, readAgain }) => {
    const element = await openStored();
    if (typed !== null) {
      const plan = element.querySelector<HTMLTextAreaElement>('.treatment-plan textarea')!;
      plan.value = typed;
      plan.dispatchEvent(new Event('input'));
      await settle();
    }
    element.querySelector<HTMLButtonElement>('button.mark-completed')!.click();
    await settle();

    const methods: string[] = [];
    if (put !== null) {
      const request = http.expectOne((req) => req.method === 'PUT');
      expect(request.request.body).toMatchObject({ appointment: 11, treatment_plan: typed, date: STORED.date });
      methods.push('PUT');
      put === 'ok' ? request.flush(null) : request.flush({ code: 'x', message: 'Refusé', field: null }, REFUSED);
      await settle();
    }
    if (patch !== null) {
      const request = http.expectOne((req) => req.method === 'PATCH');
      expect(request.request.body).toEqual({ status: 'completed' });
      methods.push('PATCH');
      patch === 'ok' ? request.flush(null) : request.flush({ code: 'x', message: 'Refusé', field: null }, REFUSED);
      await settle();
    }
    expect(methods).toEqual(sent);
    const reads = http.match(consultationUrl(STORED.id));
    expect(reads.length).toBe(readAgain ? 1 : 0);
    reads.forEach((request) => request.flush({ ...STORED, status: 'completed', treatment_plan: typed ?? STORED.treatment_plan }));
    await settle();
    if (typed !== null) {
      expect(element.querySelector<HTMLTextAreaElement>('.treatment-plan textarea')!.value).toBe(typed);
    }
    if (put === 'refused') {
      expect(element.querySelector('app-form-alert')!.textContent).toContain('Refusé');
    }
  });
});
