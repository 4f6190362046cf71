import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { Component } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { By } from '@angular/platform-browser';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { Router, RouterOutlet, provideRouter } from '@angular/router';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { environment } from '../../../core/environment';
import { ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, USER_KEY } from '../../../core/session/auth.service';
import { ThemeService } from '../../../core/theme/theme.service';
import { ClinicService } from '../../../records/clinic.service';
import { fr } from '../../../i18n/fr';
import { Shell } from './shell';

const API = environment.apiBaseUrl;
const LIGHT = 'https://clinic.test/media/logo-light.svg';
const DARK = 'https://clinic.test/media/logo-dark.svg';

@Component({ template: '<h1>page</h1>' })
class Page {}

@Component({ imports: [RouterOutlet], template: '<router-outlet />' })
class Root {}

const manager = {
  id: 9,
  username: 'manager',
  first_name: 'Mariama',
  last_name: 'Sow',
  photo: null as string | null,
  roles: ['accountant', 'clinic_admin'],
  language: 'fr',
  clinic: 1 as number | null,
  clinic_currency: 'XOF',
  clinic_vat_rate: '0.18',
  doctor_id: null,
};

async function render(user: Partial<typeof manager> = {}) {
  localStorage.setItem('clinic_theme_preference', 'light');
  localStorage.setItem(ACCESS_TOKEN_KEY, 'access-1');
  localStorage.setItem(REFRESH_TOKEN_KEY, 'refresh-1');
  localStorage.setItem(USER_KEY, JSON.stringify({ ...manager, ...user }));
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      provideNoopAnimations(),
      provideRouter([
        { path: 'login', component: Page },
        { path: '', component: Shell, children: [{ path: '**', component: Page }] },
      ]),
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  const fixture = TestBed.createComponent(Root);
  await TestBed.inject(Router).navigateByUrl('/dashboard');
  // Sends the frame's reads without waiting for them: the test answers them.
  TestBed.tick();
  const http = TestBed.inject(HttpTestingController);
  const element: HTMLElement = fixture.nativeElement;
  const settle = async () => {
    await new Promise((resolve) => setTimeout(resolve));
    await fixture.whenStable();
  };
  return {
    http,
    fixture,
    element,
    settle,
    brandImage: () => element.querySelector<HTMLImageElement>('.brand img')!,
    chip: () => element.querySelector<HTMLButtonElement>('.chip'),
  };
}

describe('Shell', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => {
    // The bell's count is the bell's concern; its own tests answer it.
    TestBed.inject(HttpTestingController).match(`${API}/notifications/unread-count/`);
    TestBed.inject(HttpTestingController).verify();
    document.querySelectorAll('.cdk-overlay-container').forEach((overlay) => (overlay.innerHTML = ''));
  });

  it("puts the shared unread count on the notifications tab", async () => {
    const frame = await render({ roles: ['nurse'] });
    frame.http.expectOne(`${API}/accounts/me/`).flush({ ...manager, roles: ['nurse'] });
    frame.http.expectOne(`${API}/clinics/1/`).flush({});
    frame.http.expectOne(`${API}/notifications/unread-count/`).flush({ count: 150 });
    await frame.settle();
    const shell = frame.fixture.debugElement.query(By.directive(Shell)).componentInstance as Shell;
    expect(shell.bottomTabs().find((tab) => tab.route === '/notifications')?.badge).toBe(150);
  });

  it('reads the user again, and the clinic once, when it opens', async () => {
    const frame = await render();
    frame.http.expectOne(`${API}/accounts/me/`).flush({ ...manager, first_name: 'Mariama-Awa' });
    frame.http.expectOne(`${API}/clinics/1/`).flush({ logo_light: LIGHT, logo_dark: DARK });
    await frame.settle();
    // A fresh user of the same clinic does not read the clinic again.
    frame.http.expectNone(`${API}/clinics/1/`);
    expect(frame.element.querySelector('.chip-name')?.textContent?.trim()).toBe('Mariama-Awa');
  });

  it('reads the clinic again after the settings were saved, and shows the new logo', async () => {
    const frame = await render();
    frame.http.expectOne(`${API}/accounts/me/`).flush(manager);
    frame.http.expectOne(`${API}/clinics/1/`).flush({ logo_light: LIGHT, logo_dark: DARK });
    await frame.settle();
    TestBed.inject(ClinicService).saves.update((count) => count + 1);
    TestBed.tick();
    frame.http.expectOne(`${API}/clinics/1/`).flush({ logo_light: 'https://clinic.test/media/new.png', logo_dark: DARK });
    await frame.settle();
    expect(frame.element.querySelector('img.clinic-logo')?.getAttribute('src')).toBe('https://clinic.test/media/new.png');
  });

  it('shows the clinic logo of the theme, swapping it when the theme changes', async () => {
    const frame = await render();
    frame.http.expectOne(`${API}/accounts/me/`).flush(manager);
    frame.http.expectOne(`${API}/clinics/1/`).flush({ logo_light: LIGHT, logo_dark: DARK });
    await frame.settle();
    expect(frame.brandImage().src).toBe(LIGHT);
    expect(frame.brandImage().alt).toBe('Logo de la clinique');

    TestBed.inject(ThemeService).setTheme('dark');
    await frame.settle();
    expect(frame.brandImage().src).toBe(DARK);
    frame.http.expectNone(`${API}/clinics/1/`);
  });

  it.each([
    { label: 'the clinic cannot be read', clinic: 1, answer: { status: 500 } },
    { label: 'the clinic has no logo', clinic: 1, answer: { body: { logo_light: null, logo_dark: '' } } },
    { label: 'the user has no clinic', clinic: null, answer: null },
  ])('shows the product logo when $label', async ({ clinic, answer }) => {
    const frame = await render({ clinic });
    frame.http.expectOne(`${API}/accounts/me/`).flush({ ...manager, clinic });
    if (answer) {
      const request = frame.http.expectOne(`${API}/clinics/1/`);
      if ('status' in answer) request.flush(null, { status: answer.status, statusText: 'Error' });
      else request.flush(answer.body);
    }
    await frame.settle();
    expect(frame.brandImage().getAttribute('src')).toBe('brand/korvel-logo.png');
    expect(frame.brandImage().alt).toBe('');
  });

  it('draws the menu of all the roles held, a divider between groups', async () => {
    const frame = await render();
    frame.http.expectOne(`${API}/accounts/me/`).flush(manager);
    frame.http.expectOne(`${API}/clinics/1/`).flush({});
    await frame.settle();
    const menu = [...frame.element.querySelector('nav.menu')!.children].map((node) =>
      node.tagName === 'HR' ? '|' : [...node.querySelectorAll('a')].map((link) => link.getAttribute('href')).join(','),
    );
    expect(menu).toEqual([
      '/dashboard',
      '|',
      '/patients,/appointments,/visitors',
      '|',
      '/hospitalization,/consultations,/prescriptions,/laboratory,/pharmacy',
      '|',
      '/billing,/payments,/hospitalization/stays',
      '|',
      '/reports,/audit-log',
      '|',
      '/doctors,/staff,/departments,/wards,/lab-tests',
      '|',
      '/settings',
    ]);
    expect(frame.element.querySelector('a.active-link')?.getAttribute('href')).toBe('/dashboard');
  });

  it.each([
    {
      who: 'an administrator who is also an accountant',
      user: {},
      circle: 'MS',
      name: 'Mariama',
      roles: 'Administrateur · Comptable',
      label: 'Mariama — Administrateur',
    },
    {
      who: 'a nurse without a name',
      user: { first_name: '', last_name: '', roles: ['nurse'] },
      circle: 'M',
      name: 'manager',
      roles: 'Infirmier',
      label: 'manager — Infirmier',
    },
  ])('labels the chip of $who', async ({ user, circle, name, roles, label }) => {
    const frame = await render(user);
    frame.http.expectOne(`${API}/accounts/me/`).flush({ ...manager, ...user });
    frame.http.expectOne(`${API}/clinics/1/`).flush({});
    await frame.settle();
    const chip = frame.chip()!;
    expect(chip.querySelector('.initials')?.textContent?.trim()).toBe(circle);
    expect(chip.querySelector('.chip-name')?.textContent?.trim()).toBe(name);
    expect(chip.querySelector('.chip-roles')?.textContent?.trim()).toBe(roles);
    expect(chip.getAttribute('aria-label')).toBe(label);
  });

  it('shows the photo in the chip once the user has one', async () => {
    const frame = await render();
    frame.http.expectOne(`${API}/accounts/me/`).flush({ ...manager, photo: 'https://clinic.test/media/me.jpg' });
    frame.http.expectOne(`${API}/clinics/1/`).flush({});
    await frame.settle();
    expect(frame.chip()!.querySelector('app-avatar img')?.getAttribute('src')).toBe('https://clinic.test/media/me.jpg');
    expect(frame.chip()!.querySelector('.initials')).toBeNull();
  });

  it('opens the password dialog from the user menu, 480 px wide at most 95 % of the window', async () => {
    const frame = await render();
    frame.http.expectOne(`${API}/accounts/me/`).flush(manager);
    frame.http.expectOne(`${API}/clinics/1/`).flush({});
    await frame.settle();
    frame.chip()!.click();
    await frame.settle();
    const items = [...document.querySelectorAll<HTMLButtonElement>('.mat-mdc-menu-panel button')];
    expect(items.map((item) => item.querySelector('.mat-mdc-menu-item-text')?.textContent?.trim())).toEqual([
      'Ma photo',
      'Changer mon mot de passe',
      "Télécharger le guide d'utilisation",
      'Déconnexion',
    ]);
    items[1].click();
    await frame.settle();
    const pane = document.querySelector<HTMLElement>('.cdk-overlay-pane:has(app-change-password-dialog)')!;
    expect([pane.style.width, pane.style.maxWidth]).toEqual(['480px', '95vw']);
  });

  it('signs out to the sign-in page, leaving nothing of the session', async () => {
    const frame = await render();
    frame.http.expectOne(`${API}/accounts/me/`).flush(manager);
    frame.http.expectOne(`${API}/clinics/1/`).flush({});
    await frame.settle();
    frame.chip()!.click();
    await frame.settle();
    document.querySelector<HTMLButtonElement>('.mat-mdc-menu-panel button.logout')!.click();
    await frame.settle();

    const logout = frame.http.expectOne(`${API}/auth/logout/`);
    expect(logout.request.body).toEqual({ refresh: 'refresh-1' });
    expect(TestBed.inject(Router).url).toBe('/login');
    expect([ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, USER_KEY].map((key) => localStorage.getItem(key))).toEqual([null, null, null]);
  });

  it('follows a change of user made in another window', async () => {
    const frame = await render();
    frame.http.expectOne(`${API}/accounts/me/`).flush(manager);
    frame.http.expectOne(`${API}/clinics/1/`).flush({});
    await frame.settle();
    const nurse = { ...manager, first_name: 'Khady', last_name: 'Diop', roles: ['nurse'] };
    window.dispatchEvent(new StorageEvent('storage', { key: USER_KEY, newValue: JSON.stringify(nurse), storageArea: localStorage }));
    await frame.settle();
    expect([...frame.element.querySelectorAll('nav.menu a')].map((link) => link.getAttribute('href'))).toEqual(['/hospitalization']);
    expect(frame.chip()!.getAttribute('aria-label')).toBe('Khady — Infirmier');
  });
});
