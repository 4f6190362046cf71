import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { environment } from '../../core/environment';
import { LANGUAGE_KEY } from '../../core/language/language.service';
import { PageLoader } from '../../core/language/page-loader';
import { ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, USER_KEY } from '../../core/session/auth.service';
import { fr } from '../../i18n/fr';
import { LanguageSwitcher } from './language-switcher';

const ME = `${environment.apiBaseUrl}/accounts/me/`;

const admin = {
  id: 1,
  username: 'admin',
  first_name: 'Aïssatou',
  last_name: 'Diallo',
  photo: null,
  roles: ['clinic_admin'],
  language: 'fr',
  clinic: 1,
  clinic_currency: 'XOF',
  clinic_vat_rate: '0.18',
  doctor_id: null,
};

interface Setup {
  /** The interface language of this page load. */
  screen: 'fr' | 'en';
  /** The signed-in account's language; absent when signed out. */
  account?: 'fr' | 'en';
}

async function render({ screen, account }: Setup) {
  localStorage.setItem(LANGUAGE_KEY, screen);
  if (account) {
    localStorage.setItem(ACCESS_TOKEN_KEY, 'access-1');
    localStorage.setItem(REFRESH_TOKEN_KEY, 'refresh-1');
    localStorage.setItem(USER_KEY, JSON.stringify({ ...admin, language: account }));
  }
  const pages = { reload: vi.fn(), open: vi.fn() };
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      provideNoopAnimations(),
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      { provide: PageLoader, useValue: pages },
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  const fixture = TestBed.createComponent(LanguageSwitcher);
  await fixture.whenStable();
  const element: HTMLElement = fixture.nativeElement;
  const trigger = element.querySelector<HTMLButtonElement>('button.trigger')!;
  return {
    fixture,
    pages,
    http: TestBed.inject(HttpTestingController),
    trigger,
    async open(): Promise<HTMLButtonElement[]> {
      trigger.click();
      await fixture.whenStable();
      return [...document.querySelectorAll<HTMLButtonElement>('.mat-mdc-menu-panel button[lang]')];
    },
    async choose(lang: 'fr' | 'en'): Promise<void> {
      const items = await this.open();
      items.find((item) => item.lang === lang)!.click();
      await fixture.whenStable();
    },
    snackText: () => document.querySelector('.mat-mdc-snack-bar-label')?.textContent?.trim() ?? null,
  };
}

describe('LanguageSwitcher', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => {
    TestBed.inject(HttpTestingController).verify();
    document.querySelectorAll('.cdk-overlay-container').forEach((overlay) => (overlay.innerHTML = ''));
  });

  it('shows the language code and offers both languages, the current one ticked', async () => {
    const switcher = await render({ screen: 'en' });
    expect(switcher.trigger.textContent?.replace('language', '').trim()).toBe('EN');
    expect(switcher.trigger.getAttribute('aria-label')).toBe('Choisir la langue');
    const items = await switcher.open();
    const text = (item: HTMLElement, selector: string) => item.querySelector(selector)?.textContent?.trim();
    expect(items.map((item) => [item.lang, text(item, 'mat-icon'), text(item, 'span')])).toEqual([
      ['fr', '', 'Français'],
      ['en', 'check', 'English'],
    ]);
  });

  it.each([
    { label: 'signed out, the other language', setup: { screen: 'fr' }, choice: 'en', reloads: true },
    { label: 'signed out, the language on screen', setup: { screen: 'fr' }, choice: 'fr', reloads: false },
    { label: 'the account language, shown in the other one', setup: { screen: 'fr', account: 'en' }, choice: 'en', reloads: true },
    { label: 'the account language, already on screen', setup: { screen: 'fr', account: 'fr' }, choice: 'fr', reloads: false },
  ] as const)('$label: stores it without asking the server', async ({ setup, choice, reloads }) => {
    const switcher = await render(setup);
    await switcher.choose(choice);
    switcher.http.expectNone(ME);
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe(choice);
    expect(switcher.pages.reload).toHaveBeenCalledTimes(reloads ? 1 : 0);
  });

  it.each([
    { setup: { screen: 'fr', account: 'fr' }, choice: 'en', reloads: true },
    // The screen already shows it; the account catches up without a reload.
    { setup: { screen: 'en', account: 'fr' }, choice: 'en', reloads: false },
  ] as const)('saves $choice to an account in $setup.account, then switches', async ({ setup, choice, reloads }) => {
    const switcher = await render(setup);
    await switcher.choose(choice);

    const update = switcher.http.expectOne(ME);
    expect([update.request.method, update.request.body]).toEqual(['PATCH', { language: choice }]);
    // Never before the account holds the new language.
    expect(switcher.pages.reload).not.toHaveBeenCalled();
    expect(switcher.trigger.disabled).toBe(true);

    update.flush({ ...admin, language: choice });
    expect(switcher.pages.reload).toHaveBeenCalledTimes(reloads ? 1 : 0);
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe(choice);
    expect(JSON.parse(localStorage.getItem(USER_KEY)!).language).toBe(choice);
  });

  it.each([
    { label: 'an answer without a message', body: null, status: 500 },
    { label: "the server's message", body: { code: 'invalid_language', message: 'Langue non prise en charge.', field: 'language' }, status: 400 },
    { label: 'no answer at all', body: new ProgressEvent('error'), status: 0 },
  ])('switches anyway, and says nothing, when saving fails with $label', async ({ body, status }) => {
    const switcher = await render({ screen: 'fr', account: 'fr' });
    await switcher.choose('en');
    const update = switcher.http.expectOne(ME);
    expect(switcher.pages.reload).not.toHaveBeenCalled();
    if (body instanceof ProgressEvent) update.error(body, { status });
    else update.flush(body, { status, statusText: 'Refused' });
    await switcher.fixture.whenStable();

    expect(switcher.pages.reload).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe('en');
    // The account keeps its language until a later change goes through.
    expect(JSON.parse(localStorage.getItem(USER_KEY)!).language).toBe('fr');
    expect(switcher.snackText()).toBeNull();
  });
});
