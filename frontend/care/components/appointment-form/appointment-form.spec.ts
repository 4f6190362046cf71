import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, TestRequest, provideHttpClientTesting } from '@angular/common/http/testing';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { DateAdapter, provideNativeDateAdapter } from '@angular/material/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { LocalDateAdapter } from '../../../core/dates/local-date-adapter';
import { fr } from '../../../i18n/fr';
import { DEPARTMENTS_URL } from '../../../records/department';
import { DOCTORS_URL } from '../../../records/doctor';
import { Appointment } from '../../../records/appointment';
import { APPOINTMENTS_URL, appointmentUrl } from '../../../records/appointment.service';
import { PATIENTS_URL } from '../../../records/patient.service';
import { AppointmentForm, AppointmentFormData } from './appointment-form';

const DEPARTMENTS = [
  { id: 1, name: 'Cardiologie', code: 'CARD', department_type: 'medical', description: '', status: 'active' },
  { id: 2, name: 'Pédiatrie', code: 'PED', department_type: 'medical', description: '', status: 'active' },
];

function doctor(id: number, first: string, last: string, department: number | null) {
  return {
    id,
    user: { id: 100 + id, username: `doc${id}`, first_name: first, last_name: last, email: '', photo: null },
    department,
    professional_number: '',
    specialty: '',
    phone: '',
    is_active: true,
  };
}

const NDIAYE = doctor(1, 'Moussa', 'Ndiaye', 1);
const FALL = doctor(3, 'Aminata', 'Fall', 2);
const NAMELESS = doctor(4, '', ' ', null);

/** Overdue: booked for a day already past, still pending. */
const STORED: Appointment = {
  id: 7,
  patient: 3,
  patient_display: 'Awa Diop (PAT-2026-00003)',
  doctor: 1,
  doctor_display: 'Dr Moussa Ndiaye',
  department: 1,
  department_display: 'Cardiologie',
  date: '2020-01-10',
  time: '09:30:00',
  reason: 'Contrôle',
  status: 'pending',
  checked_in_at: null,
  ticket_number: 'T-1',
  queue_number: null,
};

function page<T>(...rows: T[]) {
  return { count: rows.length, next: null, previous: null, results: rows };
}

describe('AppointmentForm', () => {
  let http: HttpTestingController;
  let fixture: ComponentFixture<AppointmentForm>;
  let close: ReturnType<typeof vi.fn>;

  // The page scrolls to the first faulty field, which jsdom cannot do.
  beforeEach(() => {
    Element.prototype.scrollIntoView ??= () => undefined;
  });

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

  async function open(data: AppointmentFormData): Promise<HTMLElement> {
    close = vi.fn();
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideNativeDateAdapter(),
        { provide: DateAdapter, useClass: LocalDateAdapter },
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: MatDialogRef, useValue: { close } },
        { provide: MAT_DIALOG_DATA, useValue: data },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    fixture = TestBed.createComponent(AppointmentForm);
    await settle();
    return fixture.nativeElement;
  }

  /** The doctor lists still awaited: a change of department cancels the one before. */
  function doctorRequests(): TestRequest[] {
    return http.match((req) => req.url === DOCTORS_URL).filter((request) => !request.cancelled);
  }

  /** Answers the department list and the doctor list, and the picker's first page of patients. */
  async function answerLists(doctors = [NDIAYE, FALL, NAMELESS]): Promise<void> {
    const departments = http.expectOne((req) => req.url === DEPARTMENTS_URL);
    expect(departments.request.params.get('status')).toBe('active');
    expect(departments.request.params.get('page_size')).toBe('100');
    departments.flush(page(...DEPARTMENTS));
    doctorRequests().forEach((request) => request.flush(page(...doctors)));
    await settle();
    http
      .match((req) => req.url === PATIENTS_URL)
      .filter((request) => !request.cancelled)
      .forEach((request) => request.flush(page()));
    await settle();
  }

  async function choosePatient(element: HTMLElement): Promise<void> {
    const input = element.querySelector<HTMLInputElement>('app-patient-picker input')!;
    input.focus();
    input.value = 'awa';
    input.dispatchEvent(new Event('input'));
    await settle();
    http
      .match((req) => req.url === PATIENTS_URL)
      .forEach((request) => request.flush(page({ id: 3, patient_number: 'PAT-2026-00003', first_name: 'Awa', last_name: 'Diop' })));
    await settle();
    document.querySelector<HTMLElement>('mat-option')!.click();
    await settle();
  }

  /** The options a select offers, read by opening it; it stays open for `pick`. */
  async function optionsOf(name: string): Promise<string[]> {
    fixture.nativeElement.querySelector(`.${name} .mat-mdc-select-trigger`).click();
    await settle();
    return [...document.querySelectorAll('mat-option')].map((option) => option.textContent!.trim());
  }

  async function pick(name: string, text: string): Promise<void> {
    if (!document.querySelector('mat-option')) {
      await optionsOf(name);
    }
    [...document.querySelectorAll<HTMLElement>('mat-option')].find((option) => option.textContent!.trim() === text)!.click();
    await settle();
  }

  const shown = (name: string): string => fixture.nativeElement.querySelector(`.${name} .mat-mdc-select-value`)!.textContent!.trim();

  async function submit(element: HTMLElement): Promise<void> {
    element.querySelector<HTMLButtonElement>('app-submit-button button')!.click();
    await settle();
  }

  const errorUnder = (element: HTMLElement, name: string) => element.querySelector(`.${name} mat-error`)?.textContent?.trim() || null;

  it("choosing a department clears the doctor and asks for that department's doctors", async () => {
    const element = await open(null);
    await answerLists();
    expect(await optionsOf('doctor')).toEqual(['Moussa Ndiaye', 'Aminata Fall', 'doc4']);
    await pick('doctor', 'Aminata Fall');
    await pick('department', 'Pédiatrie');
    expect(shown('doctor')).toBe('Premier médecin disponible du département');
    const [again] = doctorRequests();
    expect(again.request.params.get('department')).toBe('2');
    expect(again.request.params.get('is_active')).toBe('true');
    again.flush(page(FALL));
    await settle();
    expect(element.querySelector('.department mat-hint')?.textContent).toContain('Sans médecin choisi');
    expect(await optionsOf('doctor')).toEqual(['Premier médecin disponible du département', 'Aminata Fall']);
    await pick('doctor', 'Aminata Fall');
    expect(element.querySelector('.department mat-hint')).toBeNull();
    // "—" is a choice of department too: it clears the doctor as well.
    await pick('department', '—');
    expect(shown('doctor')).toBe('');
    expect(shown('department')).toBe('—');
    doctorRequests().forEach((request) => request.flush(page(NDIAYE, FALL)));
  });

  it('requires a patient and a doctor or a department, and a day and a time, sending nothing', async () => {
    const element = await open(null);
    await answerLists();
    await submit(element);
    await new Promise((resolve) => setTimeout(resolve, 150));
    fixture.detectChanges();
    expect({
      patient: element.querySelector('app-patient-picker mat-error')?.textContent?.trim(),
      doctor: errorUnder(element, 'doctor'),
      date: errorUnder(element, 'date'),
      time: errorUnder(element, 'time'),
    }).toEqual({
      patient: 'Patient requis',
      doctor: 'Choisissez un médecin ou un département',
      date: 'Date requise',
      time: 'Heure requise',
    });
    http.expectNone(APPOINTMENTS_URL);
  });

  it('books with a department and no doctor, and closes with the created appointment', async () => {
    const element = await open(null);
    await answerLists();
    await choosePatient(element);
    await pick('department', 'Cardiologie');
    doctorRequests().forEach((request) => request.flush(page(NDIAYE)));
    const date = element.querySelector<HTMLInputElement>('.date input')!;
    date.value = '3/9/2026';
    date.dispatchEvent(new Event('input'));
    const time = element.querySelector<HTMLInputElement>('.time input')!;
    time.value = '14:45';
    time.dispatchEvent(new Event('input'));
    await settle();
    await submit(element);
    const create = http.expectOne(APPOINTMENTS_URL);
    expect([create.request.method, create.request.body]).toEqual([
      'POST',
      { patient: 3, doctor: null, department: 1, reason: '', date: '2026-03-09', time: '14:45' },
    ]);
    const created = { ...STORED, id: 12, date: '2026-03-09' };
    create.flush(created);
    await settle();
    expect(close).toHaveBeenCalledWith(created);
  });

  it('registers a walk-in without day or time, and closes with the checked-in appointment', async () => {
    const element = await open({ walkIn: true });
    await answerLists();
    expect(element.querySelector('.date')).toBeNull();
    expect(element.querySelector('.walk-in-hint')?.textContent).toContain('prend le numéro suivant');
    expect(element.querySelector('app-submit-button')?.textContent?.trim()).toBe("Enregistrer l'arrivée");
    await choosePatient(element);
    await pick('department', 'Cardiologie');
    doctorRequests().forEach((request) => request.flush(page(NDIAYE)));
    await submit(element);
    const walkIn = http.expectOne(`${APPOINTMENTS_URL}walk-in/`);
    expect(walkIn.request.body).toEqual({ patient: 3, doctor: null, department: 1, reason: '' });
    const arrived = { ...STORED, checked_in_at: '2026-03-05T10:00:00Z', queue_number: 4 };
    walkIn.flush(arrived);
    await settle();
    expect(close).toHaveBeenCalledWith(arrived);
  });

  describe('editing', () => {
    async function openStored(): Promise<HTMLElement> {
      const element = await open({ id: 7 });
      http.expectOne(appointmentUrl(7)).flush(STORED);
      await settle();
      await answerLists([NDIAYE]);
      return element;
    }

    it('loads the appointment without clearing its doctor, and saves an overdue one as it stands', async () => {
      const element = await openStored();
      expect([shown('department'), shown('doctor')]).toEqual(['Cardiologie', 'Moussa Ndiaye']);
      expect(element.querySelector<HTMLInputElement>('app-patient-picker input')!.value).toBe('Awa Diop (PAT-2026-00003)');
      expect(element.querySelector<HTMLInputElement>('.time input')!.value).toBe('09:30');
      await submit(element);
      const update = http.expectOne(appointmentUrl(7));
      expect([update.request.method, update.request.body]).toEqual([
        'PUT',
        { patient: 3, doctor: 1, department: 1, reason: 'Contrôle', date: '2020-01-10', time: '09:30' },
      ]);
      update.flush(null);
      await settle();
      expect(close).toHaveBeenCalledWith(true);
      expect(document.querySelector('.app-snackbar-success')?.textContent).toContain('Rendez-vous enregistré avec succès.');
    });

    it.each([
      { field: 'time', place: 'under the time field' },
      { field: 'department', place: 'on the department select, without a text' },
      { field: 'items', place: 'in the alert line' },
      { field: null, place: 'in the alert line' },
    ])('a refusal naming $field shows $place, and the dialog stays', async ({ field }) => {
      const element = await openStored();
      await submit(element);
      http
        .expectOne(appointmentUrl(7))
        .flush({ code: 'invalid', message: 'Refusé par le serveur.', field }, { status: 400, statusText: 'Bad Request' });
      await settle();
      const alert = element.querySelector('app-form-alert [role="alert"]')?.textContent?.trim() ?? null;
      const departmentInvalid = element.querySelector('.department')!.classList.contains('mat-form-field-invalid');
      expect({ time: errorUnder(element, 'time'), departmentInvalid, alert }).toEqual({
        time: field === 'time' ? 'Refusé par le serveur.' : null,
        departmentInvalid: field === 'department',
        alert: field === 'time' || field === 'department' ? null : 'Refusé par le serveur.',
      });
      expect(close).not.toHaveBeenCalled();
    });

    it('closes with true from its close button, a new booking with false', async () => {
      const element = await openStored();
      element.querySelector<HTMLButtonElement>('button.close')!.click();
      expect(close).toHaveBeenCalledWith(true);
    });
  });

  it('a new booking closed unsaved closes with false', async () => {
    const element = await open(null);
    await answerLists();
    element.querySelector<HTMLButtonElement>('button.cancel')!.click();
    expect(close).toHaveBeenCalledWith(false);
  });
});
