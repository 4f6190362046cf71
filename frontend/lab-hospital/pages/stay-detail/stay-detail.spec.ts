import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { provideRouter, withComponentInputBinding } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { of } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { USER_KEY } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { Admission } from '../../data/hospitalization';
import { StayDetail } from './stay-detail';

const BASE = 'http://127.0.0.1:8000/api/v1/hospitalization/admissions/';

function stay(id: number, status: Admission['status'] = 'admitted'): Admission {
  return {
    id,
    number: `HOS-${id}`,
    status,
    patient: 100 + id,
    patient_display: `Patient ${id}`,
    department: 1,
    department_name: 'Cardiologie',
    room_number: '12',
    bed_label: 'B',
    doctor_display: '',
    reason: '',
    planned_for: null,
    admitted_at: null,
    discharged_at: null,
    invoice_number: null,
    discharge_summary: '',
  };
}

describe('StayDetail', () => {
  let harness: RouterTestingHarness;
  let http: HttpTestingController;
  let dialogResult: unknown;

  async function setUp(roles: string[]): Promise<void> {
    localStorage.setItem(USER_KEY, JSON.stringify({ id: 4, username: 'someone', roles, language: 'fr', doctor_id: roles.includes('doctor') ? 7 : null }));
    dialogResult = undefined;
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideRouter([{ path: 'hospitalization/stays/:id', component: StayDetail }], withComponentInputBinding()),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: MatDialog, useValue: { open: vi.fn(() => ({ afterClosed: () => of(dialogResult) })) } },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    harness = await RouterTestingHarness.create();
  }

  beforeEach(() => localStorage.clear());
  afterEach(() => document.body.replaceChildren());

  async function settle(): Promise<void> {
    harness.fixture.detectChanges();
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve));
    TestBed.tick();
    harness.fixture.detectChanges();
  }

  async function open(id: number): Promise<StayDetail> {
    const page = await harness.navigateByUrl(`/hospitalization/stays/${id}`, StayDetail);
    await settle();
    return page;
  }

  /** Answers every read of the stay's own resources, and says which were asked. */
  async function answerReads(id: number, status: Admission['status'] = 'admitted'): Promise<string[]> {
    const asked: string[] = [];
    for (const request of http.match((req) => req.url.startsWith(`${BASE}${id}/`))) {
      if (request.cancelled) {
        continue;
      }
      asked.push(request.request.url.slice(BASE.length));
      request.flush(request.request.url.endsWith('/vitals/') || request.request.url.endsWith('/notes/') ? [] : stay(id, status));
    }
    // The patient file's reads, which belong to other pages' resources.
    for (const request of http.match((req) => !req.url.startsWith(BASE))) {
      if (request.cancelled) {
        continue;
      }
      request.flush({ count: 0, next: null, previous: null, results: [] });
    }
    await settle();
    return asked.sort();
  }

  it.each([
    { roles: ['accountant'], reads: [`5/`] },
    { roles: ['secretary'], reads: [`5/`] },
    { roles: ['nurse'], reads: [`5/`, `5/notes/`, `5/vitals/`] },
    { roles: ['clinic_admin'], reads: [`5/`, `5/notes/`, `5/vitals/`] },
  ])('$roles reads $reads', async ({ roles, reads }) => {
    await setUp(roles);
    await open(5);
    expect(await answerReads(5)).toEqual(reads);
  });

  it('on another stay forgets the answer, the alert and the draft of the first, and drops late answers for it', async () => {
    await setUp(['nurse']);
    const page = await open(5);
    await answerReads(5);
    page.noteDraft.set('Pour le patient 5');
    page.error.set('Échec précédent');
    page.updated.set({ ...stay(5), number: 'HOS-5-updated' });
    page.addNote();
    const late = http.expectOne(`${BASE}5/notes/`);

    await harness.navigateByUrl('/hospitalization/stays/6');
    await settle();
    expect(page.updated()).toBeNull();
    expect(page.error()).toBeNull();
    expect(page.noteDraft()).toBe('');
    expect(page.stay()).toBeNull();
    expect(harness.routeDebugElement!.componentInstance).toBe(page);
    if (!late.cancelled) {
      late.flush({ code: 'x', message: 'Refusé', field: null }, { status: 400, statusText: 'Bad Request' });
    }
    await answerReads(6);
    expect(page.error()).toBeNull();
    expect(page.stay()?.number).toBe('HOS-6');
    expect(page.pending()).toBe(false);
  });

  it('a success clears the alert a failure left', async () => {
    await setUp(['doctor']);
    const page = await open(5);
    await answerReads(5);
    page.noteDraft.set('Calme');
    page.addNote();
    http.expectOne((req) => req.method === 'POST').flush({ code: 'x', message: 'Refusé', field: null }, { status: 400, statusText: 'Bad Request' });
    await settle();
    expect(page.error()).toBe('Refusé');
    expect(page.noteDraft()).toBe('Calme');

    dialogResult = { ...stay(5), room_number: '14', bed_label: 'A' };
    page.openBedChoice('transfer');
    await settle();
    expect(page.error()).toBeNull();
    expect(harness.routeNativeElement!.querySelector('.location dd')?.textContent?.trim()).toBe('14 — A');
  });

  it('a vital-sign dialog closed after a save without body reloads the vital signs', async () => {
    await setUp(['nurse']);
    const page = await open(5);
    await answerReads(5);
    dialogResult = true;
    page.openVitals();
    await settle();
    http.expectOne(`${BASE}5/vitals/`).flush([]);
  });
});
