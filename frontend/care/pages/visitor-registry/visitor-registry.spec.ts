import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, TestRequest, provideHttpClientTesting } from '@angular/common/http/testing';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { DateAdapter, provideNativeDateAdapter } from '@angular/material/core';
import { MatDialog } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { provideRouter } from '@angular/router';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { of } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { LocalDateAdapter } from '../../../core/dates/local-date-adapter';
import { USER_KEY } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { VisitLog } from '../../data/visit';
import { VISITORS_URL, VISIT_TARGETS_URL, visitUrl } from '../../data/visitor.service';
import { VisitorRegistry } from './visitor-registry';

const NOW = new Date(2026, 2, 5, 10, 0);

function visit(id: number, change: Partial<VisitLog> = {}): VisitLog {
  return {
    id,
    visitor_name: `Visiteur ${id}`,
    visitor_phone: '',
    visitor_type: 'companion',
    purpose: 'Accompagnement',
    visited_admission: null,
    visited_staff: null,
    visited_free_text: '',
    visited_display: '',
    checked_in_at: new Date(2026, 2, 5, 8, 30).toISOString(),
    checked_out_at: null,
    is_present: true,
    auto_closed: false,
    ...change,
  };
}

function page(...rows: VisitLog[]) {
  return { count: rows.length, next: null, previous: null, results: rows };
}

describe('VisitorRegistry', () => {
  let http: HttpTestingController;
  let fixture: ComponentFixture<VisitorRegistry>;
  let dialogOpen: ReturnType<typeof vi.fn>;

  beforeEach(() => {
    localStorage.clear();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(NOW);
  });

  afterEach(() => {
    vi.useRealTimers();
    document.body.replaceChildren();
  });

  async function settle(): Promise<void> {
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve));
    TestBed.tick();
    fixture.detectChanges();
  }

  async function open(roles: string[] = ['secretary']): Promise<HTMLElement> {
    localStorage.setItem(USER_KEY, JSON.stringify({ id: 4, username: 'someone', roles, language: 'fr' }));
    dialogOpen = vi.fn();
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideRouter([]),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideNativeDateAdapter(),
        { provide: DateAdapter, useClass: LocalDateAdapter },
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: MatDialog, useValue: { open: dialogOpen } },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    fixture = TestBed.createComponent(VisitorRegistry);
    await settle();
    http.match((req) => req.url === VISIT_TARGETS_URL).forEach((request) => request.flush({ admissions: [], staff: [] }));
    return fixture.nativeElement;
  }

  const onSite = (): TestRequest[] => http.match((req) => req.url === VISITORS_URL && req.params.get('present') === 'true');
  const history = (): TestRequest[] => http.match((req) => req.url === VISITORS_URL && !req.params.has('present'));

  function query(request: TestRequest): Record<string, string> {
    const params = request.request.params;
    return Object.fromEntries(params.keys().map((key) => [key, params.get(key)!]));
  }

  async function answer(present: VisitLog[], past: VisitLog[] = []): Promise<void> {
    onSite().forEach((request) => {
      expect(query(request)).toEqual({ present: 'true', page_size: '200' });
      request.flush(page(...present));
    });
    history().forEach((request) => request.flush({ ...page(...past), count: 45 }));
    await settle();
  }

  const checkOutButton = (element: HTMLElement, id: number) =>
    element.querySelector<HTMLButtonElement>(`.present-item[data-id="${id}"] button.check-out`)!;

  it('after a failed on-site load says why, never that nobody is on site, and retries', async () => {
    const element = await open();
    onSite()[0].flush(null, { status: 0, statusText: 'Unknown Error' });
    history()[0].flush(page());
    await settle();
    const present = element.querySelectorAll('app-list-empty-state')[0];
    expect(present.querySelector('[role="alert"]')).not.toBeNull();
    expect(element.textContent).not.toContain('Aucun visiteur sur place');
    expect(element.querySelectorAll('app-list-empty-state')[1].textContent).toContain('Aucune visite');
    present.querySelector<HTMLButtonElement>('button.retry')!.click();
    await settle();
    await answer([visit(1)]);
    expect(element.querySelector('.present-item .visitor-name')?.textContent).toBe('Visiteur 1');
    expect(element.querySelector('.count-badge')?.textContent).toBe('1');
  });

  it('two check-outs run side by side, each button waiting for its own request only', async () => {
    const element = await open();
    await answer([visit(1), visit(2), visit(3)]);
    checkOutButton(element, 1).click();
    checkOutButton(element, 2).click();
    await settle();
    expect([1, 2, 3].map((id) => checkOutButton(element, id).disabled)).toEqual([true, true, false]);
    // A second press while its request runs sends nothing more.
    checkOutButton(element, 1).dispatchEvent(new MouseEvent('click'));
    fixture.componentInstance['checkOut'](visit(1));
    const first = http.expectOne(`${visitUrl(1)}check-out/`);
    const second = http.expectOne(`${visitUrl(2)}check-out/`);
    expect(first.request.body).toEqual({});
    second.flush({ code: 'left', message: 'Ce visiteur est déjà sorti.', field: null }, { status: 400, statusText: 'Bad Request' });
    await settle();
    expect([1, 2].map((id) => checkOutButton(element, id).disabled)).toEqual([true, false]);
    expect(element.querySelector('.page-error')?.textContent).toBe('Ce visiteur est déjà sorti.');
    first.flush(null);
    await settle();
    expect(document.querySelector('.app-snackbar-success')?.textContent).toContain('Sortie de Visiteur 1 enregistrée.');
    expect([onSite().length, history().length]).toEqual([1, 1]);
  });

  it('corrects only a visit that began today; yesterday\'s visitor can still leave', async () => {
    const element = await open();
    const yesterday = visit(2, { checked_in_at: new Date(2026, 2, 4, 19, 0).toISOString() });
    await answer([visit(1), yesterday], [visit(1), yesterday]);
    expect(element.querySelector('.present-item[data-id="1"] button.edit')).not.toBeNull();
    expect(element.querySelector('.present-item[data-id="2"] button.edit')).toBeNull();
    expect(checkOutButton(element, 2).disabled).toBe(false);
    expect(element.querySelector('tr[data-id="1"] button.edit')).not.toBeNull();
    expect(element.querySelector('tr[data-id="2"] button.edit')).toBeNull();

    dialogOpen.mockReturnValue({ afterClosed: () => of(visit(1, { purpose: 'Corrigé' })) });
    element.querySelector<HTMLButtonElement>('.present-item[data-id="1"] button.edit')!.click();
    await settle();
    expect(dialogOpen.mock.calls[0][1]).toMatchObject({ data: visit(1), width: '720px', maxWidth: '95vw' });
    expect(document.querySelector('.app-snackbar-success')?.textContent).toContain('Visite corrigée.');
    expect([onSite().length, history().length]).toEqual([1, 1]);
  });

  it('shows a history row closed by the server with its check-out time and the mark', async () => {
    const element = await open();
    const closed = visit(4, { is_present: false, auto_closed: true, checked_out_at: new Date(2026, 2, 4, 23, 59).toISOString() });
    await answer([], [closed, visit(5, { visitor_phone: '77 000', visited_display: '' })]);
    expect(element.querySelector('tr[data-id="4"] .checked-out')?.textContent).toContain('Clôturée automatiquement en fin de journée');
    expect(element.querySelector('tr[data-id="5"] .checked-out app-status-chip')?.textContent?.trim()).toBe('Sur place');
    expect(element.querySelector('tr[data-id="5"] .visited')?.textContent).toBe('—');
  });

  describe('history filters', () => {
    it('the search waits 300 ms, is trimmed and goes back to page 1; a type goes back too', async () => {
      const element = await open();
      await answer([], [visit(1)]);
      fixture.componentInstance.history.onPageChange({ pageIndex: 2 });
      await settle();
      expect(query(history()[0])).toEqual({ page: '3' });
      vi.useFakeTimers();
      const box = element.querySelector<HTMLInputElement>('.search-field input')!;
      for (const text of ['  s', '  sa', '  sarr ']) {
        box.value = text;
        box.dispatchEvent(new Event('input'));
        vi.advanceTimersByTime(100);
      }
      vi.advanceTimersByTime(199);
      TestBed.tick();
      expect(history()).toEqual([]);
      vi.advanceTimersByTime(1);
      TestBed.tick();
      await vi.advanceTimersByTimeAsync(0);
      expect(history().map(query)).toEqual([{ page: '1', search: 'sarr' }]);
      vi.useRealTimers();
      fixture.componentInstance.history.onPageChange({ pageIndex: 1 });
      fixture.componentInstance.history.setFilter('visitor_type', 'supplier');
      await settle();
      expect(history().map(query)).toEqual([{ page: '1', search: 'sarr', visitor_type: 'supplier' }]);
    });

    it('the export sends the type, the search and the dates, never the page; only to an administrator', async () => {
      const element = await open(['clinic_admin']);
      await answer([]);
      fixture.componentInstance.history.setFilter('visitor_type', 'supplier');
      fixture.componentInstance.history.setFilter('date_from', new Date(2026, 2, 1));
      fixture.componentInstance.history.onPageChange({ pageIndex: 3 });
      await settle();
      history().forEach((request) => request.flush(page()));
      element.querySelector<HTMLButtonElement>('.header-actions button.export')!.click();
      const exported = http.expectOne((req) => req.url === `${VISITORS_URL}export/`);
      expect(query(exported)).toEqual({ visitor_type: 'supplier', date_from: '2026-03-01' });
    });

    it('a secretary has no export', async () => {
      const element = await open(['secretary']);
      await answer([]);
      expect(element.querySelector('button.export')).toBeNull();
    });
  });
});
