import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { environment } from '../../../core/environment';
import { ACCESS_TOKEN_KEY, AuthService, REFRESH_TOKEN_KEY, USER_KEY } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { MyPhotoDialog } from './my-photo-dialog';

const PHOTO_URL = `${environment.apiBaseUrl}/accounts/me/photo/`;
const ME_URL = `${environment.apiBaseUrl}/accounts/me/`;

const doctor = {
  id: 2,
  username: 'doctor',
  first_name: ' Mamadou',
  last_name: 'Ndiaye ',
  photo: null as string | null,
  roles: ['doctor'],
  language: 'fr',
  clinic: 1,
  clinic_currency: 'XOF',
  clinic_vat_rate: '0.18',
  doctor_id: 1,
};

async function render(user: Partial<typeof doctor> = {}) {
  localStorage.setItem(ACCESS_TOKEN_KEY, 'access-1');
  localStorage.setItem(REFRESH_TOKEN_KEY, 'refresh-1');
  localStorage.setItem(USER_KEY, JSON.stringify({ ...doctor, ...user }));
  const dialogRef = { close: vi.fn() };
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      provideNoopAnimations(),
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      { provide: MatDialogRef, useValue: dialogRef },
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  const fixture = TestBed.createComponent(MyPhotoDialog);
  await fixture.whenStable();
  const element: HTMLElement = fixture.nativeElement;
  const save = element.querySelector<HTMLButtonElement>('app-submit-button button')!;
  return {
    fixture,
    element,
    dialogRef,
    save,
    http: TestBed.inject(HttpTestingController),
    async choose(file: File) {
      const chooser = element.querySelector<HTMLInputElement>('input[type="file"]')!;
      Object.defineProperty(chooser, 'files', { value: [file], configurable: true });
      chooser.dispatchEvent(new Event('change'));
      await fixture.whenStable();
    },
    async click(selector: string) {
      element.querySelector<HTMLButtonElement>(selector)!.click();
      await fixture.whenStable();
    },
    async settle() {
      await new Promise((resolve) => setTimeout(resolve));
      await fixture.whenStable();
    },
    alert: () => element.querySelector('p[role="alert"]')?.textContent?.trim() ?? null,
  };
}

const jpeg = () => new File([new Uint8Array([0xff, 0xd8, 0xff, 0xe0])], 'moi.jpg', { type: 'image/jpeg' });

describe('MyPhotoDialog', () => {
  beforeEach(() => {
    localStorage.clear();
    // jsdom has no object addresses.
    vi.stubGlobal('URL', Object.assign(class extends URL {}, { createObjectURL: () => 'blob:local/1', revokeObjectURL: () => undefined }));
  });
  afterEach(() => {
    TestBed.inject(HttpTestingController).verify();
    vi.unstubAllGlobals();
  });

  it.each([
    { roles: ['doctor'], kind: 'kind-doctor' },
    { roles: ['clinic_admin', 'doctor'], kind: 'kind-doctor' },
    { roles: ['nurse'], kind: 'kind-staff' },
    { roles: ['clinic_admin'], kind: 'kind-staff' },
  ])('shows $roles without a photo as $kind, named in full', async ({ roles, kind }) => {
    const dialog = await render({ roles });
    const placeholder = dialog.element.querySelector('app-avatar [role="img"]')!;
    expect(placeholder.classList).toContain(kind);
    expect(placeholder.getAttribute('aria-label')).toBe('Mamadou Ndiaye');
  });

  it('can save only once a change is chosen, and a file dropped again leaves nothing to save', async () => {
    const dialog = await render();
    expect(dialog.save.disabled).toBe(true);
    await dialog.choose(jpeg());
    expect(dialog.save.disabled).toBe(false);
    await dialog.click('button.remove');
    expect(dialog.save.disabled).toBe(true);
  });

  it('uploads the photo, reads the user again for the frame, and closes with true', async () => {
    const dialog = await render();
    await dialog.choose(jpeg());
    await dialog.click('app-submit-button button');
    expect(dialog.save.disabled).toBe(true);

    const upload = dialog.http.expectOne(PHOTO_URL);
    expect(upload.request.method).toBe('POST');
    expect((upload.request.body as FormData).get('photo')).toBeInstanceOf(File);
    upload.flush({});
    await dialog.settle();

    dialog.http.expectOne(ME_URL).flush({ ...doctor, photo: 'https://clinic.test/media/moi.jpg' });
    expect(TestBed.inject(AuthService).user()?.photo).toBe('https://clinic.test/media/moi.jpg');
    expect(dialog.dialogRef.close).toHaveBeenCalledExactlyOnceWith(true);
    expect(document.querySelector('.app-snackbar-success')?.textContent).toContain('Photo enregistrée.');
  });

  it('deletes a stored photo', async () => {
    const dialog = await render({ photo: 'https://clinic.test/media/old.jpg' });
    await dialog.click('button.remove');
    await dialog.click('app-submit-button button');
    const removal = dialog.http.expectOne(PHOTO_URL);
    expect(removal.request.method).toBe('DELETE');
    removal.flush(null, { status: 204, statusText: 'No Content' });
    await dialog.settle();
    dialog.http.expectOne(ME_URL).flush({ ...doctor, photo: null });
    expect(dialog.dialogRef.close).toHaveBeenCalledWith(true);
  });

  it.each([
    { label: "the server's message", body: { code: 'invalid_image', message: 'Envoyez une image PNG ou JPEG.', field: 'photo' }, status: 400, alert: 'Envoyez une image PNG ou JPEG.' },
    { label: 'the context and the status', body: null, status: 500, alert: expect.stringMatching(/^La photo n'a pas pu être enregistrée\. .*\(erreur 500\)\.$/) },
  ])('stays open with the choice kept when the upload fails, showing $label', async ({ body, status, alert }) => {
    const dialog = await render();
    await dialog.choose(jpeg());
    await dialog.click('app-submit-button button');
    dialog.http.expectOne(PHOTO_URL).flush(body, { status, statusText: 'Refused' });
    await dialog.settle();

    expect(dialog.alert()).toEqual(alert);
    expect(dialog.dialogRef.close).not.toHaveBeenCalled();
    dialog.http.expectNone(ME_URL);
    expect(dialog.save.disabled).toBe(false);
  });
});
