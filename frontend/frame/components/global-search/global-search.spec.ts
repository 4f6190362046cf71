import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { Router, provideRouter } from '@angular/router';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { en } from '../../../i18n/en';
import { SEARCH_DEBOUNCE_MS, SEARCH_URL, SearchHit, SearchResults, emptySearchResults } from '../../data/search';
import { GlobalSearch } from './global-search';

// Under the test's fake clock a pause moves that clock; otherwise it waits.
const pause = (ms: number) =>
  vi.isFakeTimers() ? vi.advanceTimersByTimeAsync(ms) : new Promise((resolve) => setTimeout(resolve, ms));

function hit(id: number, title: string, extra: Partial<SearchHit> = {}): SearchHit {
  return { id, title, subtitle: `sub ${id}`, route: '/patients', query_params: {}, ...extra };
}

async function render() {
  TestBed.configureTestingModule({
    providers: [
      provideHttpClient(),
      provideHttpClientTesting(),
      provideNoopAnimations(),
      provideRouter([]),
      provideTransloco({ config: { availableLangs: ['en'], defaultLang: 'en' } }),
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(en, 'en');
  transloco.setActiveLang('en');
  const fixture = TestBed.createComponent(GlobalSearch);
  document.body.appendChild(fixture.nativeElement);
  await fixture.whenStable();
  const element: HTMLElement = fixture.nativeElement;
  const http = TestBed.inject(HttpTestingController);
  const input = () => element.querySelector('input')!;
  // Not whenStable: an open search request keeps the application unstable.
  const settle = async () => {
    await pause(0);
    fixture.detectChanges();
  };
  return {
    fixture,
    element,
    http,
    settle,
    /** Types each text as a keystroke would leave the field, `gap` ms apart. */
    async type(texts: string[], gap = 0) {
      for (const text of texts) {
        input().value = text;
        input().dispatchEvent(new Event('input'));
        await settle();
        if (gap) await pause(gap);
      }
    },
    /** Lets the pause after typing run out. */
    async afterPause() {
      await pause(SEARCH_DEBOUNCE_MS + 50);
      await settle();
    },
    searches: () => http.match((request) => request.url === SEARCH_URL),
    async answer(results: Partial<SearchResults>) {
      const [request] = http.match((r) => r.url === SEARCH_URL);
      request.flush({ ...emptySearchResults(), ...results });
      await settle();
    },
    input,
    panel: () => element.querySelector('.panel'),
    /** The panel's lines joined by blanks; null when it is not shown. */
    panelText: () => {
      const panel = element.querySelector('.panel');
      if (!panel) return null;
      const lines = panel.querySelectorAll('.group-label, .hit-title, .hit-subtitle, .no-results');
      return [...lines].map((line) => line.textContent?.trim()).join(' ');
    },
    spinner: () => element.querySelector('mat-spinner'),
  };
}

describe('GlobalSearch', () => {
  afterEach(() => {
    vi.useRealTimers();
    TestBed.inject(HttpTestingController).verify();
    document.body.innerHTML = '';
  });

  it.each([
    { typed: 'a', panel: null, query: null },
    { typed: 'a ', panel: 'No results', query: null },
    { typed: '  ab  ', panel: '', query: 'ab' },
  ])('"$typed" shows the panel "$panel" and sends $query', async ({ typed, panel, query }) => {
    const view = await render();
    await view.type([typed]);
    await view.afterPause();
    expect(view.panelText()).toBe(panel);
    const sent = view.searches();
    expect(sent.map((request) => request.request.params.get('q'))).toEqual(query === null ? [] : [query]);
    sent.forEach((request) => request.flush(emptySearchResults()));
  });

  it('sends one request for keystrokes within the pause, the last text', async () => {
    const view = await render();
    // The gap between the keystrokes is measured on the fake clock: a busy
    // machine must not stretch it past the pause.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await view.type(['ab', 'abc'], 100);
    expect(view.searches()).toEqual([]);
    await view.afterPause();
    const sent = view.searches();
    expect(sent.map((request) => request.request.params.get('q'))).toEqual(['abc']);
    sent[0].flush(emptySearchResults());
  });

  it('never says "No results" while an answer is on its way, then shows the groups with hits only', async () => {
    const view = await render();
    await view.type(['diop']);
    // Waiting out the pause, then loading: the panel's frame alone.
    expect(view.panelText()).toBe('');
    await view.afterPause();
    expect(view.panelText()).toBe('');
    expect(view.spinner()).not.toBeNull();
    await view.answer({ doctors: [hit(4, 'Dr Marième Diouf', { subtitle: 'Rythmologie' })] });
    expect(view.spinner()).toBeNull();
    expect(view.panelText()).toBe('Doctors Dr Marième Diouf Rythmologie');

    await view.type(['diopx']);
    await view.afterPause();
    await view.answer({});
    expect(view.panelText()).toBe('No results');
  });

  it('shows groups in order, hits in the server order, markup as text', async () => {
    const view = await render();
    await view.type(['ka']);
    await view.afterPause();
    await view.answer({
      appointments: [hit(9, 'Awa Diop')],
      patients: [hit(2, '<b>Zed</b>'), hit(1, 'Awa Diop')],
    });
    const labels = [...view.element.querySelectorAll('.group-label')].map((label) => label.textContent?.trim());
    expect(labels).toEqual(['Patients', 'Appointments']);
    const titles = [...view.element.querySelectorAll('.hit-title')].map((title) => title.textContent);
    expect(titles).toEqual(['<b>Zed</b>', 'Awa Diop', 'Awa Diop']);
    expect(view.element.querySelector('.hit-title b')).toBeNull();
  });

  it('shows "No results" after a failed search', async () => {
    const view = await render();
    await view.type(['ab']);
    await view.afterPause();
    view.searches()[0].flush({ detail: 'boom' }, { status: 500, statusText: 'Server Error' });
    await view.settle();
    expect(view.panelText()).toBe('No results');
  });

  it('closes on Escape or a click outside, keeping text and hits for the next focus', async () => {
    const view = await render();
    await view.type(['ab']);
    await view.afterPause();
    await view.answer({ patients: [hit(1, 'Awa Diop')] });
    for (const close of [
      () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })),
      () => document.body.click(),
    ]) {
      close();
      await view.settle();
      expect(view.panel()).toBeNull();
      expect(view.input().value).toBe('ab');
      view.input().dispatchEvent(new Event('focus'));
      await view.settle();
      expect(view.panelText()).toBe('Patients Awa Diop sub 1');
    }
    // A click inside keeps it open.
    view.input().click();
    await view.settle();
    expect(view.panel()).not.toBeNull();
  });

  it.each<{ route: string; params: Record<string, string>; target: string[] }>([
    { route: '/appointments', params: { patientNumber: 'PAT-1', period: 'past' }, target: ['/appointments'] },
    { route: '/doctors', params: {}, target: ['/doctors'] },
    { route: '//elsewhere.example/x', params: {}, target: ['/'] },
  ])('choosing a hit for $route clears the box and opens $target', async ({ route, params, target }) => {
    const view = await render();
    const navigate = vi.spyOn(TestBed.inject(Router), 'navigate').mockResolvedValue(true);
    await view.type(['ab']);
    await view.afterPause();
    await view.answer({ patients: [hit(1, 'Awa Diop', { route, query_params: params })] });
    view.element.querySelector<HTMLButtonElement>('.hit')!.click();
    await view.settle();
    expect(navigate).toHaveBeenCalledWith(target, { queryParams: params });
    expect(view.input().value).toBe('');
    expect(view.panel()).toBeNull();
    expect(view.fixture.componentInstance.submittedQuery()).toBe('');
    // Typing again starts afresh.
    await view.type(['a']);
    expect(view.panel()).toBeNull();
  });
});
