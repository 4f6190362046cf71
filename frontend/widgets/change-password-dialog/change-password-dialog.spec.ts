import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { environment } from '../../core/environment';
import { ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, USER_KEY } from '../../core/session/auth.service';
import { fr } from '../../i18n/fr';
import { ChangePasswordDialog } from './change-password-dialog';

const PASSWORD_URL = `${environment.apiBaseUrl}/accounts/me/password/`;
type Field = 'current_password' | 'new_password' | 'confirmation';

async function render() {
  localStorage.setItem(ACCESS_TOKEN_KEY, 'access-1');
  localStorage.setItem(REFRESH_TOKEN_KEY, 'refresh-1');
  localStorage.setItem(USER_KEY, JSON.stringify({ id: 6, username: 'nurse', roles: ['nurse'], language: 'fr' }));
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
  const fixture = TestBed.createComponent(ChangePasswordDialog);
  await fixture.whenStable();
  const element: HTMLElement = fixture.nativeElement;
  const input = (field: Field) => element.querySelector<HTMLInputElement>(`input[name$=".${field}"]`)!;
  return {
    fixture,
    element,
    dialogRef,
    http: TestBed.inject(HttpTestingController),
    input,
    async type(field: Field, text: string) {
      input(field).value = text;
      input(field).dispatchEvent(new Event('input'));
      await fixture.whenStable();
    },
    /** Lets the submission take in the answer, then the view show it. */
    async settle() {
      await new Promise((resolve) => setTimeout(resolve));
      await fixture.whenStable();
    },
    async save() {
      element.querySelector<HTMLButtonElement>('app-submit-button button')!.click();
      await fixture.whenStable();
    },
    errors: () => [...element.querySelectorAll('mat-error')].map((error) => error.textContent?.trim()).filter(Boolean),
    alert: () => element.querySelector('[role="alert"]')?.textContent?.trim() ?? null,
  };
}

describe('ChangePasswordDialog', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => TestBed.inject(HttpTestingController).verify());

  it.each([
    {
      label: 'nothing typed',
      values: { current_password: '', new_password: '', confirmation: '' },
      errors: ['Mot de passe actuel requis', 'Nouveau mot de passe requis'],
    },
    {
      label: 'a new password of 7 characters',
      values: { current_password: 'korvel-demo', new_password: 'abc1234', confirmation: 'abc1234' },
      errors: ['Au moins 8 caractères'],
    },
    {
      label: 'a confirmation that differs',
      values: { current_password: 'korvel-demo', new_password: 'Baobab-2026', confirmation: 'Baobab-2025' },
      errors: ['Les deux mots de passe ne correspondent pas'],
    },
  ])('sends nothing with $label', async ({ values, errors }) => {
    const dialog = await render();
    for (const [field, text] of Object.entries(values)) await dialog.type(field as Field, text);
    await dialog.save();
    expect(dialog.errors()).toEqual(errors);
    dialog.http.expectNone(PASSWORD_URL);
  });

  async function filledIn() {
    const dialog = await render();
    await dialog.type('current_password', 'korvel-demo');
    await dialog.type('new_password', 'Baobab-2026');
    await dialog.type('confirmation', 'Baobab-2026');
    return dialog;
  }

  it('sends the two passwords once, keeps the new tokens and closes with true', async () => {
    const dialog = await filledIn();
    await dialog.save();
    await dialog.save();

    const request = dialog.http.expectOne(PASSWORD_URL);
    expect([request.request.method, request.request.body]).toEqual([
      'POST',
      { current_password: 'korvel-demo', new_password: 'Baobab-2026' },
    ]);
    // An answer without a refresh token keeps the one held.
    request.flush({ access: 'access-2' });
    await dialog.settle();

    expect([localStorage.getItem(ACCESS_TOKEN_KEY), localStorage.getItem(REFRESH_TOKEN_KEY)]).toEqual(['access-2', 'refresh-1']);
    expect(dialog.dialogRef.close).toHaveBeenCalledExactlyOnceWith(true);
    expect(document.querySelector('.app-snackbar-success')?.textContent).toContain(
      'Mot de passe modifié. Vos autres sessions ont été déconnectées.',
    );
  });

  it.each([
    {
      label: 'a wrong current password',
      body: { code: 'wrong_password', message: 'Le mot de passe actuel est incorrect.', field: 'current_password' },
      status: 400,
      alert: 'Le mot de passe actuel est incorrect.',
    },
    {
      label: 'a failure without a message',
      body: null,
      status: 503,
      alert: expect.stringMatching(/^Modification impossible\. Réessayez dans un instant\. .*\(erreur 503\)\.$/),
    },
  ])('stays open with $label, keeping what was typed', async ({ body, status, alert }) => {
    const dialog = await filledIn();
    await dialog.save();
    dialog.http.expectOne(PASSWORD_URL).flush(body, { status, statusText: 'Refused' });
    await dialog.settle();

    expect(dialog.alert()).toEqual(alert);
    expect(dialog.errors()).toEqual([]);
    expect(dialog.input('current_password').value).toBe('korvel-demo');
    expect(dialog.dialogRef.close).not.toHaveBeenCalled();
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('access-1');

    // Typing again clears the message.
    await dialog.type('current_password', 'korvel-demo2');
    expect(dialog.alert()).toBeNull();
  });

  it('shows or hides all three passwords with the one button', async () => {
    const dialog = await render();
    const types = () => (['current_password', 'new_password', 'confirmation'] as const).map((field) => dialog.input(field).type);
    expect(types()).toEqual(['password', 'password', 'password']);
    dialog.element.querySelector<HTMLButtonElement>('app-password-toggle button')!.click();
    await dialog.fixture.whenStable();
    expect(types()).toEqual(['text', 'text', 'text']);
    expect(dialog.element.querySelectorAll('app-password-toggle')).toHaveLength(1);
  });
});
