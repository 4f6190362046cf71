import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fr } from '../../../i18n/fr';
import { DOCTORS_URL } from '../../../records/doctor';
import { Appointment } from '../../../records/appointment';
import { appointmentUrl } from '../../../records/appointment.service';
import { AppointmentAssignDialog } from './appointment-assign-dialog';

const NDIAYE = {
  id: 1,
  user: { id: 11, username: 'mndiaye', first_name: 'Moussa', last_name: 'Ndiaye', email: '', photo: null },
  department: 1,
  professional_number: '',
  specialty: '',
  phone: '',
  is_active: true,
};

const UNASSIGNED: Appointment = {
  id: 7,
  patient: 3,
  patient_display: 'Awa Diop',
  doctor: null,
  doctor_display: 'Cardiologie',
  department: 1,
  department_display: 'Cardiologie',
  date: '2026-03-05',
  time: '09:30:00',
  reason: '',
  status: 'pending',
  checked_in_at: null,
  ticket_number: 'T-1',
  queue_number: null,
};

describe('AppointmentAssignDialog', () => {
  let http: HttpTestingController;
  let fixture: ComponentFixture<AppointmentAssignDialog>;
  let close: ReturnType<typeof vi.fn>;

  afterEach(() => {
    document.body.replaceChildren();
    http.verify();
  });

  async function settle(): Promise<void> {
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve));
    TestBed.tick();
    fixture.detectChanges();
  }

  async function open(appointment: Appointment): Promise<HTMLElement> {
    close = vi.fn();
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: MatDialogRef, useValue: { close } },
        { provide: MAT_DIALOG_DATA, useValue: appointment },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    fixture = TestBed.createComponent(AppointmentAssignDialog);
    await settle();
    const doctors = http.expectOne((req) => req.url === DOCTORS_URL);
    const params = doctors.request.params;
    expect(Object.fromEntries(params.keys().map((key) => [key, params.get(key)]))).toEqual({
      page_size: '100',
      is_active: 'true',
      ...(appointment.department === null ? {} : { department: String(appointment.department) }),
    });
    doctors.flush({ count: 1, next: null, previous: null, results: [NDIAYE] });
    await settle();
    return fixture.nativeElement;
  }

  const confirmButton = (element: HTMLElement) => element.querySelector<HTMLButtonElement>('app-submit-button button')!;

  async function options(element: HTMLElement): Promise<string[]> {
    element.querySelector<HTMLElement>('.mat-mdc-select-trigger')!.click();
    await settle();
    return [...document.querySelectorAll('mat-option')].map((option) => option.textContent!.trim());
  }

  async function choose(text: string): Promise<void> {
    [...document.querySelectorAll<HTMLElement>('mat-option')].find((option) => option.textContent!.trim() === text)!.click();
    await settle();
  }

  it('an unassigned appointment starts on the hand-back, with nothing to confirm until a doctor is chosen', async () => {
    const element = await open(UNASSIGNED);
    expect(element.querySelector('.summary')?.textContent).toBe('Awa Diop · 2026-03-05 · 09:30:00');
    expect(element.querySelector('.mat-mdc-select-value')?.textContent?.trim()).toBe('Remettre au département (Cardiologie)');
    expect(confirmButton(element).disabled).toBe(true);
    expect(await options(element)).toEqual(['Remettre au département (Cardiologie)', 'Moussa Ndiaye']);
    await choose('Moussa Ndiaye');
    expect(confirmButton(element).disabled).toBe(false);
    confirmButton(element).click();
    await settle();
    expect(confirmButton(element).disabled).toBe(true);
    const assign = http.expectOne(`${appointmentUrl(7)}assign/`);
    expect(assign.request.body).toEqual({ doctor: 1 });
    const answer = { ...UNASSIGNED, doctor: 1, doctor_display: 'Dr Moussa Ndiaye' };
    assign.flush(answer);
    await settle();
    expect(close).toHaveBeenCalledWith(answer);
  });

  it('hands an assigned appointment back with null, and keeps the dialog open with the reason of a refusal', async () => {
    const element = await open({ ...UNASSIGNED, doctor: 1 });
    expect(confirmButton(element).disabled).toBe(true);
    await options(element);
    await choose('Remettre au département (Cardiologie)');
    confirmButton(element).click();
    await settle();
    const assign = http.expectOne(`${appointmentUrl(7)}assign/`);
    expect(assign.request.body).toEqual({ doctor: null });
    assign.flush({ code: 'terminal', message: 'Ce rendez-vous est terminé.', field: null }, { status: 400, statusText: 'Bad Request' });
    await settle();
    expect(element.querySelector('.error')?.textContent).toBe('Ce rendez-vous est terminé.');
    expect(close).not.toHaveBeenCalled();
    expect(confirmButton(element).disabled).toBe(false);
  });

  it('offers no way back for an appointment without department', async () => {
    const element = await open({ ...UNASSIGNED, doctor: 1, department: null, department_display: null });
    expect(await options(element)).toEqual(['Moussa Ndiaye']);
  });
});
