import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { provideRouter } from '@angular/router';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, describe, expect, it } from 'vitest';

import { environment } from '../../../core/environment';
import { fr } from '../../../i18n/fr';
import { ForgotPassword } from './forgot-password';

const RESET_URL = `${environment.apiBaseUrl}/accounts/password/reset/`;

async function render() {
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      provideNoopAnimations(),
      provideRouter([]),
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  const fixture = TestBed.createComponent(ForgotPassword);
  await fixture.whenStable();
  const element: HTMLElement = fixture.nativeElement;
  const input = () => element.querySelector<HTMLInputElement>('input[type="email"]');
  const settle = async () => {
    await new Promise((resolve) => setTimeout(resolve));
    await fixture.whenStable();
  };
  return {
    element,
    input,
    settle,
    http: TestBed.inject(HttpTestingController),
    async send(text: string) {
      input()!.value = text;
      input()!.dispatchEvent(new Event('input'));
      element.querySelector<HTMLButtonElement>('app-submit-button button')!.click();
      await settle();
    },
    errors: () => [...element.querySelectorAll('mat-error')].map((error) => error.textContent?.trim()).filter(Boolean),
  };
}

describe('ForgotPassword', () => {
  afterEach(() => TestBed.inject(HttpTestingController).verify());

  it.each([
    { email: '', error: 'E-mail requis' },
    { email: 'awa@', error: 'Adresse e-mail invalide' },
  ])('sends nothing for "$email"', async ({ email, error }) => {
    const page = await render();
    await page.send(email);
    expect(page.errors()).toEqual([error]);
    page.http.expectNone(RESET_URL);
  });

  it('sends the address and shows the same confirmation whoever owns it', async () => {
    const page = await render();
    await page.send('nobody@clinique.sn');
    const request = page.http.expectOne(RESET_URL);
    expect(request.request.body).toEqual({ email: 'nobody@clinique.sn' });
    request.flush({ detail: 'ok' });
    await page.settle();

    expect(page.input()).toBeNull();
    const box = page.element.querySelector('.status-success')!;
    expect(box.getAttribute('role')).toBe('status');
    expect(box.querySelector('p')?.textContent?.trim()).toBe(
      "Si un compte correspond à cette adresse, un lien vient d'y être envoyé. Il est valable 1 heure. Pensez à regarder dans vos courriers indésirables.",
    );
  });

  it('keeps the form and the address when sending fails', async () => {
    const page = await render();
    await page.send('awa@clinique.sn');
    page.http.expectOne(RESET_URL).flush(null, { status: 502, statusText: 'Bad Gateway' });
    await page.settle();

    expect(page.input()?.value).toBe('awa@clinique.sn');
    expect(page.element.querySelector('app-form-alert [role="alert"]')?.textContent?.trim()).toMatch(
      /^Envoi impossible\. Réessayez dans un instant\. .*\(erreur 502\)\.$/,
    );
  });
});
