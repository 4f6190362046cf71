import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { Component } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { provideRouter } from '@angular/router';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { fr } from '../../../i18n/fr';
import { notification } from '../../../records/notification.testing';
import { NOTIFICATIONS_URL } from '../../data/notification.service';
import { NotificationBell, UNREAD_POLL_MS } from './notification-bell';

@Component({ template: '' })
class Blank {}

const COUNT_URL = `${NOTIFICATIONS_URL}unread-count/`;

function setVisibility(state: DocumentVisibilityState, tell = true): void {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  if (tell) {
    document.dispatchEvent(new Event('visibilitychange'));
  }
}

describe('NotificationBell', () => {
  let http: HttpTestingController;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        provideNoopAnimations(),
        provideRouter([{ path: '**', component: Blank }]),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
  });

  afterEach(() => {
    setVisibility('visible', false);
    vi.useRealTimers();
    http.verify();
    document.querySelectorAll('.cdk-overlay-container').forEach((overlay) => (overlay.innerHTML = ''));
  });

  async function render() {
    const fixture = TestBed.createComponent(NotificationBell);
    await fixture.whenStable();
    const element: HTMLElement = fixture.nativeElement;
    return {
      fixture,
      button: () => element.querySelector<HTMLButtonElement>('button')!,
      badge: () => element.querySelector<HTMLElement>('.mat-badge-content'),
      badgeShown: () => !element.querySelector('.mat-badge')!.classList.contains('mat-badge-hidden'),
      settle: async () => {
        fixture.detectChanges();
        await fixture.whenStable();
      },
    };
  }

  it.each([
    { count: 100, text: '99+', shown: true },
    { count: 99, text: '99', shown: true },
    { count: 0, text: null, shown: false },
  ])('shows $count unread as $text', async ({ count, text, shown }) => {
    const bell = await render();
    http.expectOne(COUNT_URL).flush({ count });
    await bell.settle();
    expect(bell.badgeShown()).toBe(shown);
    if (text) {
      expect(bell.badge()?.textContent?.trim()).toBe(text);
    }
    expect(bell.button().getAttribute('aria-label')).toBe(`Notifications (${count} non lues)`);
  });

  it('counts at once, each minute while visible, never while hidden, at once when shown again, and stops with the frame', async () => {
    const bell = await render();
    http.expectOne(COUNT_URL).flush({ count: 1 });
    vi.advanceTimersByTime(UNREAD_POLL_MS);
    http.expectOne(COUNT_URL).flush({ count: 2 });
    setVisibility('hidden');
    vi.advanceTimersByTime(5 * UNREAD_POLL_MS);
    http.expectNone(COUNT_URL);
    setVisibility('visible');
    http.expectOne(COUNT_URL).flush({ count: 3 });
    vi.advanceTimersByTime(UNREAD_POLL_MS - 1);
    http.expectNone(COUNT_URL);
    bell.fixture.destroy();
    vi.advanceTimersByTime(3 * UNREAD_POLL_MS);
    setVisibility('hidden');
    setVisibility('visible');
    http.expectNone(COUNT_URL);
  });

  it('asks for the list and the count on each opening, keeps six, and keeps them through a failure', async () => {
    const bell = await render();
    http.expectOne(COUNT_URL).flush({ count: 8 });
    await bell.settle();
    const open = async () => {
      bell.button().click();
      await bell.settle();
    };
    await open();
    const request = http.expectOne((candidate) => candidate.url === NOTIFICATIONS_URL);
    expect(request.request.params.keys()).toEqual(['archived']);
    expect(request.request.params.get('archived')).toBe('false');
    request.flush({ count: 8, results: Array.from({ length: 8 }, (_, index) => notification({ id: index + 1, title: `N${index + 1}` })) });
    http.expectOne(COUNT_URL).flush({ count: 8 });
    await bell.settle();
    const titles = () => [...document.querySelectorAll('.notification-entry-title')].map((title) => title.textContent?.trim());
    expect(titles()).toEqual(['N1', 'N2', 'N3', 'N4', 'N5', 'N6']);
    // Closed, then opened again: both requests once more; a failed list keeps the entries.
    (document.querySelector('.cdk-overlay-backdrop') as HTMLElement | null)?.click();
    await bell.settle();
    await open();
    http.expectOne((candidate) => candidate.url === NOTIFICATIONS_URL).flush('down', { status: 503, statusText: 'Unavailable' });
    http.expectOne(COUNT_URL).flush({ count: 8 });
    await bell.settle();
    expect(titles()).toEqual(['N1', 'N2', 'N3', 'N4', 'N5', 'N6']);
    // Mark all read: entries lose their unread look in place, the panel stays open.
    document.querySelector<HTMLButtonElement>('.mark-all-read')!.click();
    http.expectOne(`${NOTIFICATIONS_URL}read-all/`).flush({});
    await bell.settle();
    expect(document.querySelectorAll('.notification-entry.unread').length).toBe(0);
    expect(document.querySelector('.mark-all-read')).toBeNull();
    expect(document.querySelector('.notification-panel')).not.toBeNull();
  });
});
