import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { provideRouter, withComponentInputBinding } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { environment } from '../../../core/environment';
import { AfterSignIn } from '../../../core/routing/after-sign-in';
import { ACCESS_TOKEN_KEY } from '../../../core/session/auth.service';
import { SignInNotice } from '../../../core/session/sign-in-notice';
import { fr } from '../../../i18n/fr';
import { Login } from './login';

const TOKEN_URL = `${environment.apiBaseUrl}/auth/token/`;

async function render(url = '/login', notice?: string) {
  const afterSignIn = { open: vi.fn() };
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      provideNoopAnimations(),
      provideRouter([{ path: 'login', component: Login }], withComponentInputBinding()),
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      { provide: AfterSignIn, useValue: afterSignIn },
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  if (notice) TestBed.inject(SignInNotice).show(notice);
  const harness = await RouterTestingHarness.create(url);
  const element: HTMLElement = harness.routeNativeElement!;
  const input = (name: 'email' | 'password') => element.querySelector<HTMLInputElement>(`input[name$=".${name}"]`)!;
  const settle = async () => {
    await new Promise((resolve) => setTimeout(resolve));
    await harness.fixture.whenStable();
  };
  return {
    element,
    afterSignIn,
    http: TestBed.inject(HttpTestingController),
    input,
    async type(name: 'email' | 'password', text: string) {
      input(name).value = text;
      input(name).dispatchEvent(new Event('input'));
      await harness.fixture.whenStable();
    },
    async submit() {
      element.querySelector<HTMLButtonElement>('app-submit-button button')!.click();
      await settle();
    },
    settle,
    destroy: () => harness.fixture.destroy(),
    errors: () => [...element.querySelectorAll('mat-error')].map((error) => error.textContent?.trim()).filter(Boolean),
    formError: () => element.querySelector('.form-error-text')?.textContent?.trim() ?? null,
  };
}

describe('Login', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => TestBed.inject(HttpTestingController).verify());

  it.each([
    { email: '', password: '', errors: ['E-mail requis', 'Mot de passe requis'] },
    { email: 'awa', password: 'korvel-demo', errors: ['Adresse e-mail invalide'] },
    { email: 'awa diop@clinique.sn', password: 'korvel-demo', errors: ['Adresse e-mail invalide'] },
    { email: 'awa@clinique..sn', password: 'korvel-demo', errors: ['Adresse e-mail invalide'] },
    { email: 'awa@-clinique.sn', password: 'korvel-demo', errors: ['Adresse e-mail invalide'] },
    { email: `${'a'.repeat(65)}@clinique.sn`, password: 'korvel-demo', errors: ['Adresse e-mail invalide'] },
    { email: 'awa@clinique.sn', password: '', errors: ['Mot de passe requis'] },
  ])('sends nothing for "$email" / "$password"', async ({ email, password, errors }) => {
    const page = await render();
    await page.type('email', email);
    await page.type('password', password);
    await page.submit();
    expect(page.errors()).toEqual(errors);
    page.http.expectNone(TOKEN_URL);
  });

  it.each([
    { url: '/login', returnUrl: undefined },
    { url: '/login?returnUrl=%2Fpatients%3Fpage%3D2', returnUrl: '/patients?page=2' },
    // Checked where it is followed, not here.
    { url: '/login?returnUrl=https%3A%2F%2Fevil.example', returnUrl: 'https://evil.example' },
  ])('signs in from $url and hands the account language and returnUrl on', async ({ url, returnUrl }) => {
    const page = await render(url);
    await page.type('email', "o'neil+staff@clinique-demo.sn");
    await page.type('password', ' korvel demo ');
    await page.submit();

    const request = page.http.expectOne(TOKEN_URL);
    expect(request.request.body).toEqual({ email: "o'neil+staff@clinique-demo.sn", password: ' korvel demo ' });
    request.flush({ access: 'a', refresh: 'r', user: { id: 1, roles: ['nurse'], language: 'en' } });
    await page.settle();

    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('a');
    expect(page.afterSignIn.open).toHaveBeenCalledExactlyOnceWith('en', returnUrl);
  });

  it.each([
    {
      label: "the server's refusal",
      body: { code: 'invalid_credentials', message: 'Adresse e-mail ou mot de passe incorrect.', field: null },
      status: 401,
      text: 'Adresse e-mail ou mot de passe incorrect.',
    },
    {
      label: 'an unreachable server',
      body: new ProgressEvent('error'),
      status: 0,
      text: 'Connexion impossible. Réessayez dans un instant. Serveur injoignable : vérifiez votre connexion internet puis réessayez.',
    },
  ])('shows $label above the button and keeps what was typed', async ({ body, status, text }) => {
    const page = await render();
    await page.type('email', 'awa@clinique.sn');
    await page.type('password', 'wrong-password');
    await page.submit();
    const request = page.http.expectOne(TOKEN_URL);
    if (body instanceof ProgressEvent) request.error(body, { status });
    else request.flush(body, { status, statusText: 'Refused' });
    await page.settle();

    expect(page.formError()).toBe(text);
    expect(page.element.querySelector('.form-error')?.getAttribute('role')).toBe('alert');
    expect([page.input('email').value, page.input('password').value]).toEqual(['awa@clinique.sn', 'wrong-password']);
    expect(page.afterSignIn.open).not.toHaveBeenCalled();
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBeNull();

    await page.type('password', 'korvel-demo');
    expect(page.formError()).toBeNull();
  });

  it.each([
    { label: 'told before the page was built', before: true },
    { label: 'told while the page is on screen (a redirect back to it)', before: false },
  ])('tells a user the client has just signed out why, $label, and only on this visit', async ({ before }) => {
    const NOTICE =
      "Votre compte n'a aucun rôle utilisable dans Korvel : demandez à l'administrateur de votre clinique de vous en attribuer un.";
    const page = await render('/login', before ? 'auth.noUsableRole' : undefined);
    if (!before) {
      TestBed.inject(SignInNotice).show('auth.noUsableRole');
      await page.settle();
    }
    expect([...page.element.querySelectorAll('.notice [role="alert"]')].map((alert) => alert.textContent?.trim())).toEqual([NOTICE]);

    page.destroy();
    expect(TestBed.inject(SignInNotice).current()).toBeNull();
  });
});
