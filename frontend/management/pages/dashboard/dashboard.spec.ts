import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, describe, expect, it } from 'vitest';

import { LanguageService } from '../../../core/language/language.service';
import { AuthService } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { Dashboard } from './dashboard';

function appointment(id: number) {
  return { id, patient_display: `Awa Diop Ndiaye (P-${id})`, doctor_display: 'Dr Ndiaye', time: '09:30:00', status: 'confirmed' };
}

async function open(roles: string[], firstName: string) {
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      provideRouter([]),
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      { provide: LanguageService, useValue: { current: () => 'fr' } },
      {
        provide: AuthService,
        useValue: { user: signal({ first_name: firstName, roles }), hasRole: (...wanted: string[]) => wanted.some((role) => roles.includes(role)) },
      },
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  const fixture = TestBed.createComponent(Dashboard);
  // Not `whenStable`: it waits for the requests that the test answers below.
  fixture.detectChanges();
  const http = TestBed.inject(HttpTestingController);
  const element: HTMLElement = fixture.nativeElement;
  return {
    http,
    element,
    settle: () => fixture.whenStable(),
    sent: () => http.match(() => true),
    text: (selector: string) => element.querySelector(selector)?.textContent?.replace(/\s+/g, ' ').trim() ?? null,
  };
}

const page = (count: number, results: unknown[] = []) => ({ count, next: null, previous: null, results });

describe('Dashboard', () => {
  afterEach(() => TestBed.inject(HttpTestingController).verify());

  it('greets a user without a first name, sums the unpaid invoices and shows no chart after a failed figures request', async () => {
    const view = await open(['accountant'], '');
    const requests = view.sent();
    expect(requests.map((request) => request.request.urlWithParams.replace(/^.*\/api\/v1/, '')).sort()).toEqual([
      '/billing/?status=issued&page_size=1',
      '/billing/?status=pending_payment&page_size=1',
      '/payments/summary/',
      '/reports/dashboard/',
    ]);
    for (const request of requests) {
      const url = request.request.urlWithParams;
      if (url.includes('status=issued')) request.flush(page(3));
      else if (url.includes('pending_payment')) request.flush(page(2));
      else if (url.includes('/reports/')) request.flush('down', { status: 500, statusText: 'Server Error' });
      else request.flush({ total: '0', currency: 'XOF', count: 0, by_method: [], date_from: '2026-03-05', date_to: '2026-03-05' });
    }
    await view.settle();
    expect(view.text('h1')).toBe('Bienvenue');
    expect(view.text('.kpi-unpaid .value')).toBe('5');
    expect(view.element.querySelectorAll('.chart-card')).toHaveLength(0);
    expect(view.element.querySelector('app-cash-summary')).not.toBeNull();
  });

  it('lists at most five appointments under the full count, and shows empty charts and activity as such', async () => {
    const view = await open(['clinic_admin'], 'Aïssatou');
    for (const request of view.sent()) {
      const url = request.request.urlWithParams;
      if (url.includes('/appointments/')) request.flush(page(7, [1, 2, 3, 4, 5, 6].map(appointment)));
      else if (url.includes('/reports/')) {
        request.flush({ currency: 'EUR', appointments: null, revenue: { months: [], total: '0' }, invoices: { statuses: [], balance_due: '0' } });
      } else request.flush(url.includes('/payments/') ? { total: '0', currency: 'EUR', count: 0, by_method: [] } : page(0));
    }
    await view.settle();
    expect(view.text('h1')).toBe('Bienvenue, Aïssatou');
    expect(view.text('.kpi-today .value')).toBe('7');
    expect(view.element.querySelectorAll('.schedule-line')).toHaveLength(5);
    expect(view.text('.schedule-line .initials')).toBe('AD');
    expect(view.element.querySelector('.appointments-chart')).toBeNull();
    expect(view.text('.revenue-chart .figure-total')?.replace(/\s/g, ' ')).toBe('0,00 €');
    expect(view.text('.revenue-chart .figure .secondary')?.replace(/\s/g, ' ')).toBe('dont ce mois-ci : 0,00 €');
    expect(view.text('.revenue-chart app-bar-chart')).toBe('Aucune donnée sur cette période.');
    expect(view.text('.invoices-chart app-donut-chart')).toBe('Aucune donnée sur cette période.');
    expect(view.text('.activity app-empty-state p')).toBe('Aucune activité récente.');
  });
});
