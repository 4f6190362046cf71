import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, TestRequest, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { Router, provideRouter, withComponentInputBinding } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { fr } from '../../../i18n/fr';
import { notification } from '../../../records/notification.testing';
import { NOTIFICATIONS_URL } from '../../data/notification.service';
import { NotificationList } from './notification-list';

const COUNT_URL = `${NOTIFICATIONS_URL}unread-count/`;

describe('NotificationList', () => {
  let http: HttpTestingController;

  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        provideNoopAnimations(),
        provideRouter([{ path: 'notifications', component: NotificationList }], withComponentInputBinding()),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
  });
  afterEach(() => http.verify());

  const listRequest = (): TestRequest => http.expectOne((request) => request.url === NOTIFICATIONS_URL && request.method === 'GET');
  const keys = (request: TestRequest) => Object.fromEntries(request.request.params.keys().map((key) => [key, request.request.params.get(key)]));

  async function open(url: string, rows: number, unread = 3) {
    const harness = await RouterTestingHarness.create(url);
    http.expectOne(COUNT_URL).flush({ count: unread });
    const request = listRequest();
    request.flush({ count: 20 + rows, results: Array.from({ length: rows }, (_, index) => notification({ id: index + 1 })) });
    await harness.fixture.whenStable();
    return { harness, request, element: harness.routeNativeElement! };
  }

  it.each([
    ['/notifications?state=foo&page=abc', { page: '1', archived: 'false' }],
    ['/notifications?state=unread&page=3&category=laboratory&search=%20x', { page: '3', category: 'laboratory', search: ' x', archived: 'false', unread: 'true' }],
    ['/notifications?state=archived', { page: '1', archived: 'true' }],
  ])('reads %s as the request %j', async (url, expected) => {
    const { request } = await open(url, 1);
    expect(keys(request)).toEqual(expected);
  });

  // A row that leaves the view is asked for again and refused with the page
  // (the server's 404 past the last page); mark all read in the unread view
  // knows every row leaves, and goes straight to page 1.
  it.each([
    { label: 'a mark read in the unread view', url: '/notifications?state=unread&page=2', button: '.mark-read', call: '1/read/', recount: true, refused: true, then: '/notifications?state=unread' },
    { label: 'an archive', url: '/notifications?page=3', button: '.archive', call: '1/archive/', recount: true, refused: true, then: '/notifications?page=2' },
    { label: 'mark all read in the unread view', url: '/notifications?state=unread&page=2', button: '.mark-all-read', call: 'read-all/', recount: false, refused: false, then: '/notifications?state=unread' },
  ])('goes back a page when $label empties the last one', async ({ url, button, call, recount, refused, then }) => {
    const { harness, element } = await open(url, 1);
    element.querySelector<HTMLButtonElement>(button)!.click();
    http.expectOne(`${NOTIFICATIONS_URL}${call}`).flush({});
    if (recount) {
      http.expectOne(COUNT_URL).flush({ count: 2 });
    }
    await new Promise((resolve) => setTimeout(resolve));
    if (refused) {
      listRequest().flush({ code: 'invalid_page', detail: 'Page invalide.' }, { status: 404, statusText: 'Not Found' });
      // The step back is a navigation, which finishes on zero-delay timers.
      for (let turn = 0; turn < 3; turn++) {
        TestBed.tick();
        await new Promise((resolve) => setTimeout(resolve));
      }
    }
    listRequest().flush({ count: 20, results: [notification()] });
    await harness.fixture.whenStable();
    expect(TestBed.inject(Router).url).toBe(then);
    expect(harness.routeNativeElement!.querySelector('.notification-row')).not.toBeNull();
  });

  it('reloads the same page when rows remain, and hides mark-all-read in the archived view', async () => {
    const { harness, element } = await open('/notifications?page=2', 2);
    element.querySelector<HTMLButtonElement>('.archive')!.click();
    http.expectOne(`${NOTIFICATIONS_URL}1/archive/`).flush({});
    http.expectOne(COUNT_URL).flush({ count: 2 });
    await new Promise((resolve) => setTimeout(resolve));
    const again = listRequest();
    expect(keys(again)).toEqual({ page: '2', archived: 'false' });
    again.flush({ count: 22, results: [notification()] });
    expect(TestBed.inject(Router).url).toBe('/notifications?page=2');
    const navigation = harness.navigateByUrl('/notifications?state=archived');
    await new Promise((resolve) => setTimeout(resolve));
    listRequest().flush({ count: 1, results: [notification({ archived_at: '2026-03-11T10:00:00Z' })] });
    await navigation;
    await harness.fixture.whenStable();
    const page = harness.routeNativeElement!;
    expect(page.querySelector('.mark-all-read')).toBeNull();
    expect(page.querySelector('.notification-row .archive')).toBeNull();
  });
});
