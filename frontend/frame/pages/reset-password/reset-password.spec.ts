import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { provideRouter, withComponentInputBinding } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { environment } from '../../../core/environment';
import { ACCESS_TOKEN_KEY } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { ResetPassword } from './reset-password';

const CONFIRM_URL = `${environment.apiBaseUrl}/accounts/password/reset/confirm/`;
type Field = 'new_password' | 'confirmation';

async function render(url: string) {
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      provideNoopAnimations(),
      provideRouter([{ path: 'reset-password', component: ResetPassword }], withComponentInputBinding()),
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  const harness = await RouterTestingHarness.create(url);
  const element: HTMLElement = harness.routeNativeElement!;
  const input = (field: Field) => element.querySelector<HTMLInputElement>(`input[name$=".${field}"]`)!;
  const settle = async () => {
    await new Promise((resolve) => setTimeout(resolve));
    await harness.fixture.whenStable();
  };
  return {
    element,
    http: TestBed.inject(HttpTestingController),
    input,
    settle,
    async type(field: Field, text: string) {
      input(field).value = text;
      input(field).dispatchEvent(new Event('input'));
      await harness.fixture.whenStable();
    },
    async submit() {
      element.querySelector<HTMLButtonElement>('app-submit-button button')!.click();
      await settle();
    },
    /** Which of the three states shows: the form, the incomplete-link notice or the success box. */
    state: () => (element.querySelector('form') ? 'form' : element.querySelector('.status-warning') ? 'incomplete' : element.querySelector('.status-success') ? 'done' : 'none'),
    links: () => [...element.querySelectorAll('a')].map((link) => [link.textContent?.trim(), link.getAttribute('href')]),
    errors: () => [...element.querySelectorAll('mat-error')].map((error) => error.textContent?.trim()).filter(Boolean),
    alert: () => element.querySelector('app-form-alert [role="alert"]')?.textContent?.trim() ?? null,
  };
}

const LINK = '/reset-password?uid=Mg&token=4f2a9c';

describe('ResetPassword', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => TestBed.inject(HttpTestingController).verify());

  it.each([
    { url: LINK, state: 'form' },
    { url: '/reset-password?uid=Mg', state: 'incomplete' },
    { url: '/reset-password?token=4f2a9c', state: 'incomplete' },
    { url: '/reset-password?uid=&token=4f2a9c', state: 'incomplete' },
    { url: '/reset-password', state: 'incomplete' },
  ])('$url shows the $state state', async ({ url, state }) => {
    const page = await render(url);
    expect(page.state()).toBe(state);
    if (state === 'incomplete') {
      expect(page.element.querySelector('.status-warning p')?.textContent?.trim()).toBe(
        'Ce lien est incomplet. Ouvrez le lien reçu par e-mail, ou faites une nouvelle demande.',
      );
      expect(page.links()).toEqual([['Faire une nouvelle demande', '/forgot-password']]);
    } else {
      expect(page.links()).toEqual([['Retour à la connexion', '/login']]);
    }
  });

  it.each([
    { newPassword: '', confirmation: '', errors: ['Nouveau mot de passe requis'] },
    { newPassword: 'abc1234', confirmation: 'abc1234', errors: ['Au moins 8 caractères'] },
    { newPassword: 'Baobab-2026', confirmation: 'baobab-2026', errors: ['Les deux mots de passe ne correspondent pas'] },
  ])('sends nothing for "$newPassword" / "$confirmation"', async ({ newPassword, confirmation, errors }) => {
    const page = await render(LINK);
    await page.type('new_password', newPassword);
    await page.type('confirmation', confirmation);
    await page.submit();
    expect(page.errors()).toEqual(errors);
    page.http.expectNone(CONFIRM_URL);
  });

  it('sends the link and the new password, then offers to sign in without signing in', async () => {
    const page = await render(LINK);
    await page.type('new_password', 'Baobab-2026');
    await page.type('confirmation', 'Baobab-2026');
    await page.submit();

    const request = page.http.expectOne(CONFIRM_URL);
    expect(request.request.body).toEqual({ uid: 'Mg', token: '4f2a9c', new_password: 'Baobab-2026' });
    request.flush({ detail: 'Votre mot de passe a été modifié.' });
    await page.settle();

    expect(page.state()).toBe('done');
    expect(page.element.querySelector('.status-success')?.getAttribute('role')).toBe('status');
    expect(page.links()).toEqual([['Se connecter', '/login']]);
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBeNull();
  });

  it.each([
    {
      label: 'a used or expired link',
      body: { code: 'invalid_reset_link', message: 'Ce lien de réinitialisation est invalide ou a expiré. Faites une nouvelle demande.', field: null },
    },
    // The server's own password rules come back as one sentence above the button, not under the field.
    { label: 'a common password', body: { code: 'password_too_common', message: 'Ce mot de passe est trop courant.', field: 'new_password' } },
  ])('keeps the form filled and shows $label above the button', async ({ body }) => {
    const page = await render(LINK);
    await page.type('new_password', 'Password1');
    await page.type('confirmation', 'Password1');
    await page.submit();
    page.http.expectOne(CONFIRM_URL).flush(body, { status: 400, statusText: 'Bad Request' });
    await page.settle();

    expect(page.state()).toBe('form');
    expect(page.alert()).toBe(body.message);
    expect(page.errors()).toEqual([]);
    expect([page.input('new_password').value, page.input('confirmation').value]).toEqual(['Password1', 'Password1']);
  });

  it('shows or hides both passwords with the one button', async () => {
    const page = await render(LINK);
    page.element.querySelector<HTMLButtonElement>('app-password-toggle button')!.click();
    await page.settle();
    expect([page.input('new_password').type, page.input('confirmation').type]).toEqual(['text', 'text']);
  });
});
