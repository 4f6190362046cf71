import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { Component, inject } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialog } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { environment } from '../../../core/environment';
import { USER_KEY } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { MedicationScan } from '../../../records/medication';
import { BarcodeScanner } from '../../../widgets/barcode-scan-dialog/barcode-scanner';
import { MEDICATION_FORM_LOADER, MedicationScanner } from './medication-scanner';

const SCAN_URL = `${environment.apiBaseUrl}/pharmacy/medications/scan/`;

const UNKNOWN: MedicationScan = { gtin: '06001234567890', batch_number: 'L77', expiry_date: '2027-08-31', medication: null };

/** Stands for the pharmacy's medication dialog. */
@Component({ template: `<p class="stand-in-form">{{ data.barcode }}</p>` })
class StandInMedicationForm {
  readonly data = inject<{ barcode: string }>(MAT_DIALOG_DATA);
}

/** `codeRead` null: the scan dialog was closed without a code. */
function setUp(roles: string[], codeRead: string | null = '6001234567890') {
  localStorage.setItem(USER_KEY, JSON.stringify({ id: 4, username: 'someone', roles, language: 'fr' }));
  const barcodeScanner = { scan: vi.fn(() => Promise.resolve(codeRead ?? undefined)) };
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      provideNoopAnimations(),
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      { provide: BarcodeScanner, useValue: barcodeScanner },
      { provide: MEDICATION_FORM_LOADER, useValue: () => Promise.resolve(StandInMedicationForm) },
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  return { scanner: TestBed.inject(MedicationScanner), http: TestBed.inject(HttpTestingController) };
}

const tick = (ms = 0) => new Promise((resolve) => setTimeout(resolve, ms));

describe('MedicationScanner', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => {
    TestBed.inject(HttpTestingController).verify();
    document.body.replaceChildren();
    vi.useRealTimers();
  });

  it('asks nothing of the server when no code was read', async () => {
    const { scanner, http } = setUp(['pharmacist'], null);
    expect(await scanner.scan()).toBeUndefined();
    http.expectNone(() => true);
  });

  it('looks the code up as read and hands back the answer', async () => {
    const { scanner, http } = setUp(['pharmacist'], '\u001d0106001234567890\u001d10L77');
    const result = scanner.scan();
    await tick();
    const request = http.expectOne((r) => r.url === SCAN_URL);
    expect(request.request.params.get('code')).toBe('\u001d0106001234567890\u001d10L77');
    request.flush(UNKNOWN);
    expect(await result).toEqual({ scan: UNKNOWN });
  });

  it.each([
    {
      label: "the server's own message",
      status: 400,
      body: { code: 'invalid_code', message: 'Code non reconnu.', field: 'code' },
      error: 'Code non reconnu.',
    },
    {
      label: 'the context and the status text',
      status: 500,
      body: 'Server Error',
      error: "Lecture du code impossible. Erreur interne du serveur : réessayez plus tard ou contactez l'administrateur (erreur 500).",
    },
  ])('turns a failed look-up into $label', async ({ status, body, error }) => {
    const { scanner, http } = setUp(['pharmacist']);
    const result = scanner.scan();
    await tick();
    http.expectOne((r) => r.url === SCAN_URL).flush(body, { status, statusText: 'Failed' });
    expect(await result).toEqual({ error });
  });

  it.each([
    { roles: ['pharmacist'], action: 'Créer' },
    { roles: ['clinic_admin'], action: 'Créer' },
    { roles: ['accountant', 'secretary'], action: null },
  ])('tells of an unknown code for 8 s, with the action $action for $roles', async ({ roles, action }) => {
    const { scanner } = setUp(roles);
    vi.useFakeTimers();
    scanner.reportUnknown(UNKNOWN, () => undefined);
    await vi.advanceTimersByTimeAsync(0);
    const notice = () => document.querySelector('.mat-mdc-snack-bar-container');
    expect(notice()?.querySelector('[matSnackBarLabel]')?.textContent?.trim()).toBe('Aucun médicament avec le code 06001234567890.');
    expect(notice()?.querySelector('button')?.textContent?.trim() ?? null).toBe(action);

    await vi.advanceTimersByTimeAsync(7900);
    expect(notice()).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1000);
    expect(notice()).toBeNull();
  });

  it.each([
    { label: 'saved', closesWith: true, created: 1 },
    { label: 'cancelled', closesWith: false, created: 0 },
  ])('Créer opens the medication dialog 640px wide on the code; the callback runs only once it $label', async ({ closesWith, created }) => {
    const { scanner } = setUp(['pharmacist']);
    const onCreated = vi.fn();
    scanner.reportUnknown(UNKNOWN, onCreated);
    await tick();
    document.querySelector<HTMLButtonElement>('.mat-mdc-snack-bar-container button')!.click();
    await tick(50);

    expect(document.querySelector('.stand-in-form')?.textContent).toBe('06001234567890');
    expect(document.querySelector('.stand-in-form')!.closest<HTMLElement>('.cdk-overlay-pane')!.style.width).toBe('640px');
    TestBed.inject(MatDialog).openDialogs.at(-1)!.close(closesWith);
    await tick(50);
    expect(onCreated).toHaveBeenCalledTimes(created);
  });
});

describe('the medication dialog loader', () => {
  it("opens the pharmacy's own medication dialog unless replaced", async () => {
    const { MedicationForm } = await import('../medication-form/medication-form');
    expect(await TestBed.inject(MEDICATION_FORM_LOADER)()).toBe(MedicationForm);
  });
});
