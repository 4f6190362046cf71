import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { Component } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { notificationState, stateParams, unreadBadgeText } from '../../records/notification';
import { notification } from '../../records/notification.testing';
import { NotificationOpening } from './notification-opening';
import { NOTIFICATIONS_URL, NotificationService } from './notification.service';

@Component({ template: '' })
class Blank {}

const COUNT_URL = `${NOTIFICATIONS_URL}unread-count/`;

describe('notification rules', () => {
  it.each([
    [0, null],
    [-3, null],
    [Number.NaN, null],
    [undefined, null],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [12_000, '99+'],
  ])('shows %s unread as %s on a badge', (count, text) => {
    expect(unreadBadgeText(count)).toBe(text);
  });

  it.each([
    ['unread', 'unread', { archived: 'false', unread: 'true' }],
    ['archived', 'archived', { archived: 'true' }],
    ['active', 'active', { archived: 'false' }],
    ['foo', 'active', { archived: 'false' }],
    [undefined, 'active', { archived: 'false' }],
    [['unread'], 'active', { archived: 'false' }],
  ])('reads the view %j as %s, sending %j', (raw, state, params) => {
    expect(notificationState(raw)).toBe(state);
    expect(stateParams(notificationState(raw))).toEqual(params);
  });
});

describe('NotificationService and NotificationOpening', () => {
  let http: HttpTestingController;
  let service: NotificationService;
  let router: Router;

  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [provideHttpClient(), provideHttpClientTesting(), provideRouter([{ path: '**', component: Blank }])],
    });
    http = TestBed.inject(HttpTestingController);
    service = TestBed.inject(NotificationService);
    router = TestBed.inject(Router);
  });
  afterEach(() => http.verify());

  it('keeps the count through a failed refresh', () => {
    service.refreshCount();
    http.expectOne(COUNT_URL).flush({ count: 4 });
    service.refreshCount();
    http.expectOne(COUNT_URL).flush('down', { status: 503, statusText: 'Unavailable' });
    expect(service.unreadCount()).toBe(4);
  });

  it('ignores a count asked for before every notification was marked read, whenever it answers', () => {
    service.refreshCount();
    http.expectOne(COUNT_URL).flush({ count: 5 });
    service.refreshCount();
    const before = http.expectOne(COUNT_URL);
    service.markAllRead().subscribe();
    const sentDuring = (service.refreshCount(), http.expectOne(COUNT_URL));
    http.expectOne(`${NOTIFICATIONS_URL}read-all/`).flush({});
    expect(service.unreadCount()).toBe(0);
    before.flush({ count: 5 });
    sentDuring.flush({ count: 5 });
    expect(service.unreadCount()).toBe(0);
    service.refreshCount();
    http.expectOne(COUNT_URL).flush({ count: 1 });
    expect(service.unreadCount()).toBe(1);
  });

  it('counts again after a mark or an archive, not after a failed one', () => {
    service.markRead({ id: 3 }).subscribe();
    http.expectOne({ method: 'POST', url: `${NOTIFICATIONS_URL}3/read/` }).flush({});
    http.expectOne(COUNT_URL).flush({ count: 2 });
    service.archive({ id: 4 }).subscribe({ error: () => undefined });
    http.expectOne({ method: 'POST', url: `${NOTIFICATIONS_URL}4/archive/` }).flush('no', { status: 404, statusText: 'Not Found' });
    http.expectNone(COUNT_URL);
    expect(service.unreadCount()).toBe(2);
  });

  it.each([
    { label: 'a read one with a link', fields: { is_read: true }, marks: false, answer: null, goes: '/appointments' },
    { label: 'an unread one, after the mark', fields: {}, marks: true, answer: 200, goes: '/appointments' },
    { label: 'an unread one, even when the mark fails', fields: {}, marks: true, answer: 500, goes: '/appointments' },
    { label: 'an unread one without a link', fields: { link: '' }, marks: true, answer: 200, goes: null },
    { label: 'a link out of the client', fields: { link: '//evil.test/x', is_read: true }, marks: false, answer: null, goes: null },
  ])('opens $label', async ({ fields, marks, answer, goes }) => {
    await router.navigateByUrl('/notifications');
    const opening = TestBed.inject(NotificationOpening).open(notification(fields));
    if (marks) {
      const mark = http.expectOne(`${NOTIFICATIONS_URL}7/read/`);
      // Nothing moves before the mark ends.
      expect(router.url).toBe('/notifications');
      if (answer === 200) {
        mark.flush({});
        http.expectOne(COUNT_URL).flush({ count: 0 });
      } else {
        mark.flush('no', { status: 500, statusText: 'Error' });
      }
    }
    const navigated = await opening;
    await new Promise((resolve) => setTimeout(resolve));
    expect(navigated).toBe(goes !== null);
    expect(router.url).toBe(goes ?? '/notifications');
  });
});
