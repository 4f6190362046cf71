import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, TestRequest, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { MatSnackBar } from '@angular/material/snack-bar';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { Router, provideRouter, withComponentInputBinding } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { of } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { USER_KEY } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { BarcodeScanner } from '../../../widgets/barcode-scan-dialog/barcode-scanner';
import { Appointment } from '../../../records/appointment';
import { APPOINTMENTS_URL, appointmentUrl } from '../../../records/appointment.service';
import { AppointmentList } from './appointment-list';

const NOW = new Date(2026, 2, 5, 10, 0);
const TODAY = '2026-03-05';

function appointment(change: Partial<Appointment> = {}): Appointment {
  return {
    id: 7,
    patient: 3,
    patient_display: 'Awa Diop',
    doctor: null,
    doctor_display: 'Cardiologie',
    department: 1,
    department_display: 'Cardiologie',
    date: TODAY,
    time: '09:30:00',
    reason: '',
    status: 'pending',
    checked_in_at: null,
    ticket_number: 'T-20260305-0007',
    queue_number: null,
    ...change,
  };
}

function page(...rows: Appointment[]) {
  return { count: rows.length, next: null, previous: null, results: rows };
}

describe('AppointmentList', () => {
  let harness: RouterTestingHarness;
  let http: HttpTestingController;
  let router: Router;
  let scanner: { scan: ReturnType<typeof vi.fn> };
  let dialogResult: unknown;
  let dialogOpen: ReturnType<typeof vi.fn>;

  async function setUp(roles: string[]): Promise<void> {
    localStorage.setItem(USER_KEY, JSON.stringify({ id: 4, username: 'someone', roles, language: 'fr' }));
    scanner = { scan: vi.fn() };
    dialogResult = undefined;
    dialogOpen = vi.fn(() => ({ afterClosed: () => of(dialogResult) }));
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideRouter([{ path: 'appointments', component: AppointmentList }], withComponentInputBinding()),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: BarcodeScanner, useValue: scanner },
        { provide: MatDialog, useValue: { open: dialogOpen } },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    router = TestBed.inject(Router);
    harness = await RouterTestingHarness.create();
  }

  /** Set by a test that fakes the timers as well as the clock. */
  let timersFaked = false;

  beforeEach(() => {
    localStorage.clear();
    timersFaked = false;
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(NOW);
  });

  afterEach(() => {
    vi.useRealTimers();
    document.body.replaceChildren();
  });

  async function settle(): Promise<void> {
    harness.fixture.detectChanges();
    await Promise.resolve();
    TestBed.tick();
    if (timersFaked) {
      await vi.advanceTimersByTimeAsync(0);
    } else {
      await new Promise((resolve) => setTimeout(resolve));
    }
    TestBed.tick();
    harness.fixture.detectChanges();
  }

  async function open(url: string): Promise<AppointmentList> {
    const component = await harness.navigateByUrl(url, AppointmentList);
    await settle();
    return component;
  }

  function listRequests(): TestRequest[] {
    return http.match((req) => req.url === APPOINTMENTS_URL);
  }

  function query(request: TestRequest): Record<string, string> {
    const params = request.request.params;
    return Object.fromEntries(params.keys().map((key) => [key, params.get(key)!]));
  }

  async function answer(...rows: Appointment[]): Promise<void> {
    listRequests().forEach((request) => request.flush(page(...rows)));
    await settle();
  }

  const element = (): HTMLElement => harness.routeNativeElement!;
  const box = (name: string): HTMLInputElement => element().querySelector<HTMLInputElement>(`.${name} input[type="checkbox"]`)!;
  /** A button by the class the page gives it, among those the kit adds. */
  const named = (button: Element): string => [...button.classList].find((name) => !/^(mat|mdc|cdk|ng)-/.test(name)) ?? '';
  const rowButtons = (): string[] => [...element().querySelectorAll('tr[data-id] .row-actions button')].map(named);

  describe('the address', () => {
    it.each([
      { url: '/appointments', request: { page: '1', period: 'upcoming' }, checkedIn: false, unassigned: false },
      { url: '/appointments?period=past&page=2', request: { page: '2', period: 'past' }, checkedIn: false, unassigned: false },
      { url: '/appointments?period=later&page=x', request: { page: '1', period: 'upcoming' }, checkedIn: false, unassigned: false },
      { url: '/appointments?checkedIn=false', request: { page: '1', period: 'upcoming', checked_in: 'false' }, checkedIn: false, unassigned: false },
      { url: '/appointments?checkedIn=true', request: { page: '1', period: 'upcoming', checked_in: 'true' }, checkedIn: true, unassigned: false },
      { url: '/appointments?checkedIn=', request: { page: '1', period: 'upcoming' }, checkedIn: false, unassigned: false },
      { url: '/appointments?unassigned=true', request: { page: '1', period: 'upcoming', assigned: 'false' }, checkedIn: false, unassigned: true },
      {
        url: '/appointments?status=pending&patientNumber=PAT-2026-00012',
        request: { page: '1', period: 'upcoming', status: 'pending', patient_number: 'PAT-2026-00012' },
        checkedIn: false,
        unassigned: false,
      },
    ])('$url asks $request', async ({ url, request, checkedIn, unassigned }) => {
      await setUp(['secretary']);
      await open(url);
      const [sent] = listRequests();
      expect(query(sent)).toEqual(request);
      expect([box('checked-in-only').checked, box('unassigned-only').checked]).toEqual([checkedIn, unassigned]);
    });

    it('ticking then unticking a box removes its parameter altogether', async () => {
      await setUp(['secretary']);
      await open('/appointments?page=3&status=pending');
      await answer();
      box('checked-in-only').click();
      await settle();
      expect(router.url).toBe('/appointments?status=pending&checkedIn=true');
      box('checked-in-only').click();
      await settle();
      expect(router.url).toBe('/appointments?status=pending');
      box('unassigned-only').click();
      await settle();
      expect(router.url).toBe('/appointments?status=pending&unassigned=true');
      box('unassigned-only').click();
      await settle();
      expect(router.url).toBe('/appointments?status=pending');
    });

    it('the period toggle writes past, and removes it for upcoming, back on page 1', async () => {
      await setUp(['nurse']);
      await open('/appointments?page=2');
      await answer();
      const [upcoming, past] = [...element().querySelectorAll<HTMLButtonElement>('mat-button-toggle button')];
      past.click();
      await settle();
      expect(router.url).toBe('/appointments?period=past');
      upcoming.click();
      await settle();
      expect(router.url).toBe('/appointments');
    });

    it('a scanned code is trimmed, shown, and reaches the address 300 ms later as if typed', async () => {
      await setUp(['secretary']);
      await open('/appointments?page=4');
      await answer();
      scanner.scan.mockResolvedValue('  PAT-2026-00012 \n');
      vi.useFakeTimers();
      timersFaked = true;
      element().querySelector<HTMLButtonElement>('button.scan')!.click();
      await vi.advanceTimersByTimeAsync(0);
      harness.fixture.detectChanges();
      expect(scanner.scan).toHaveBeenCalledWith('480px');
      expect(element().querySelector<HTMLInputElement>('.patient-number input')!.value).toBe('PAT-2026-00012');
      expect(router.url).toBe('/appointments?page=4');
      await vi.advanceTimersByTimeAsync(300);
      await settle();
      expect(router.url).toBe('/appointments?patientNumber=PAT-2026-00012');
    });

    it('a scan dialog closed without a code changes nothing', async () => {
      await setUp(['secretary']);
      await open('/appointments?patientNumber=PAT-1');
      await answer();
      scanner.scan.mockResolvedValue(undefined);
      element().querySelector<HTMLButtonElement>('button.scan')!.click();
      await settle();
      await new Promise((resolve) => setTimeout(resolve, 350));
      expect(router.url).toBe('/appointments?patientNumber=PAT-1');
      expect(element().querySelector<HTMLInputElement>('.patient-number input')!.value).toBe('PAT-1');
    });
  });

  describe('the body', () => {
    it('after a failed load says why and offers a retry, never "no appointments"', async () => {
      await setUp(['secretary']);
      await open('/appointments');
      listRequests()[0].flush(null, { status: 0, statusText: 'Unknown Error' });
      await settle();
      expect(element().textContent).not.toContain('Aucun rendez-vous');
      expect(element().querySelector('app-list-empty-state [role="alert"]')).not.toBeNull();
      element().querySelector<HTMLButtonElement>('app-list-empty-state button.retry')!.click();
      await settle();
      await answer(appointment());
      expect(element().querySelector('tr[data-id="7"] .patient')?.textContent).toBe('Awa Diop');
    });

    it('shows the arrival with its queue ticket and the table tones', async () => {
      await setUp(['nurse']);
      await open('/appointments');
      await answer(appointment({ status: 'confirmed', doctor: 1, doctor_display: 'Dr Ndiaye', checked_in_at: `${TODAY}T09:00:00Z`, queue_number: 7 }));
      const status = element().querySelector('tr[data-id="7"] .status')!;
      expect(status.querySelector('app-status-chip span')?.className).toBe('status-chip-info');
      expect(status.querySelector('.checked-in')?.textContent?.trim()).toContain('Cardiologie — N° 007');
      expect(rowButtons()).toEqual(['print-ticket']);
    });

    it('keeps the day it was opened on as today, past midnight too', async () => {
      await setUp(['secretary']);
      const list = await open('/appointments');
      vi.setSystemTime(new Date(2026, 2, 6, 0, 5));
      await answer(appointment());
      expect(list.today).toBe(TODAY);
      expect(rowButtons()).toContain('check-in');
    });
  });

  describe('actions', () => {
    it('a refused take says why above the list and reloads it; the next take clears it', async () => {
      await setUp(['doctor']);
      await open('/appointments');
      await answer(appointment());
      expect(rowButtons()).toEqual(['take']);
      element().querySelector<HTMLButtonElement>('button.take')!.click();
      http
        .expectOne(`${appointmentUrl(7)}take/`)
        .flush({ code: 'taken', message: 'Ce rendez-vous a déjà été pris en charge.', field: null }, { status: 400, statusText: 'Bad Request' });
      await settle();
      expect(element().querySelector('.action-error')?.textContent).toBe('Ce rendez-vous a déjà été pris en charge.');
      await answer(appointment());
      element().querySelector<HTMLButtonElement>('button.take')!.click();
      await settle();
      expect(element().querySelector('.action-error')).toBeNull();
      const take = http.expectOne(`${appointmentUrl(7)}take/`);
      expect(take.request.body).toEqual({});
    });

    it('a failed status change is not reported and does not reload', async () => {
      await setUp(['secretary']);
      await open('/appointments');
      await answer(appointment());
      element().querySelector<HTMLButtonElement>('button.confirm')!.click();
      const patch = http.expectOne(appointmentUrl(7));
      expect([patch.request.method, patch.request.body]).toEqual(['PATCH', { status: 'confirmed' }]);
      patch.flush(null, { status: 500, statusText: 'Server Error' });
      await settle();
      expect(listRequests()).toEqual([]);
      expect(element().querySelector('[role="alert"]')).toBeNull();
    });

    it('after a booking offers the slip for 10 seconds; after an edit it only reloads', async () => {
      await setUp(['secretary']);
      await open('/appointments');
      await answer();
      const snackBar = TestBed.inject(MatSnackBar);
      const opened = vi.spyOn(snackBar, 'open');
      dialogResult = appointment({ id: 12, date: '2026-03-09' });
      element().querySelector<HTMLButtonElement>('button.new')!.click();
      await settle();
      expect(dialogOpen.mock.calls[0][1]).toMatchObject({ data: null, width: '720px', maxWidth: '95vw' });
      expect(opened).toHaveBeenCalledWith('Rendez-vous enregistré. Imprimer le ticket pour le patient ?', 'Imprimer', {
        duration: 10_000,
        panelClass: 'app-snackbar-success',
      });
      vi.spyOn(window, 'open').mockReturnValue(null);
      opened.mock.results[0].value.dismissWithAction();
      http.expectOne(`${appointmentUrl(12)}slip-pdf/`);
      const reloads = listRequests();
      expect(reloads).toHaveLength(1);
      reloads[0].flush(page(appointment({ doctor: 1 })));
      await settle();

      dialogResult = true;
      element().querySelector<HTMLButtonElement>('button.edit')!.click();
      await settle();
      expect(dialogOpen.mock.calls[1][1]).toMatchObject({ data: { id: 7 } });
      expect(opened).toHaveBeenCalledTimes(1);
      expect(listRequests()).toHaveLength(1);
    });

    it('after a walk-in shows the queue ticket and offers the ticket', async () => {
      await setUp(['secretary']);
      await open('/appointments');
      await answer();
      const opened = vi.spyOn(TestBed.inject(MatSnackBar), 'open');
      dialogResult = appointment({ id: 13, checked_in_at: `${TODAY}T10:00:00Z`, queue_number: 12, department_display: null });
      element().querySelector<HTMLButtonElement>('button.walk-in')!.click();
      await settle();
      expect(dialogOpen.mock.calls[0][1]).toMatchObject({ data: { walkIn: true } });
      expect(opened).toHaveBeenCalledWith('Arrivée enregistrée : Générale — N° 012.', 'Imprimer', expect.objectContaining({ duration: 10_000 }));
      vi.spyOn(window, 'open').mockReturnValue(null);
      opened.mock.results[0].value.dismissWithAction();
      http.expectOne(`${appointmentUrl(13)}ticket-pdf/`);
    });

    it.each([
      { roles: ['secretary'], buttons: ['export', 'walk-in', 'new'] },
      { roles: ['doctor'], buttons: ['export', 'new'] },
      { roles: ['accountant'], buttons: ['export'] },
    ])('$roles see the header buttons $buttons', async ({ roles, buttons }) => {
      await setUp(roles);
      await open('/appointments');
      await answer();
      expect([...element().querySelectorAll('.header-actions button')].map(named)).toEqual(buttons);
    });
  });
});
