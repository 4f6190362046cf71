/**
 * Notifications against the stand-in: the bell's badge and its polling by
 * the page's clock and visibility, the panel, the list page's view, category
 * and search in the address, opening that marks read and navigates even when
 * the mark fails, and a page emptied by an archive going back one page.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Locator, Page } from 'playwright-core';

import { closing } from '../support/client';
import { choose } from '../support/page';
import { api, openAs } from '../support/session';
import { standIn, type LoggedRequest } from '../support/stand-in';
import { browserForFile } from '../support/test-file';

const LIST = 'app-notification-list';
const BELL = 'app-notification-bell';

let browser: Browser;
browserForFile((launched) => (browser = launched));

async function listSettled(page: Page): Promise<void> {
  await page.waitForFunction((selector) => {
    const element = document.querySelector(selector);
    return !!element && !element.querySelector('mat-spinner') && !!element.querySelector('.notification-rows, app-list-empty-state');
  }, LIST);
}

async function logged(method: string, path: string): Promise<LoggedRequest[]> {
  return (await standIn.requests()).filter((request) => request.method === method && request.path === `/api/v1${path}`);
}

/** The badge's text, or null while it is hidden. */
function badge(page: Page): Promise<string | null> {
  return page.evaluate((selector) => {
    const host = document.querySelector(`${selector} .mat-badge`);
    if (!host || host.classList.contains('mat-badge-hidden')) return null;
    return host.querySelector('.mat-badge-content')?.textContent?.trim() ?? null;
  }, BELL);
}

async function badgeBecomes(page: Page, text: string | null): Promise<void> {
  let seen: string | null | undefined;
  const until = Date.now() + 10_000;
  while ((seen = await badge(page)) !== text) {
    if (Date.now() > until) assert.fail(`badge shows ${seen}, expected ${text}`);
    await page.waitForTimeout(50);
  }
}

async function openPanel(page: Page): Promise<void> {
  await page.locator(`${BELL} button.notification-bell-button`).click();
  await page.locator('.notification-panel').waitFor();
  await page.waitForFunction(() => !document.querySelector('.notification-panel mat-spinner'));
}

async function closePanel(page: Page): Promise<void> {
  await page.keyboard.press('Escape');
  await page.locator('.notification-panel').waitFor({ state: 'detached' });
}

// Plain source: a function handed to the page would carry the loader's helpers, which the page lacks.
function setVisibility(page: Page, state: 'visible' | 'hidden'): Promise<void> {
  const value = JSON.stringify(state);
  return page.evaluate(`(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => ${value} });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${value} === 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  })()`);
}

async function actionsOf(row: Locator): Promise<string[]> {
  const actions: string[] = [];
  for (const action of ['open', 'mark-read', 'archive']) {
    if ((await row.locator(`.row-actions button.${action}`).count()) > 0) actions.push(action);
  }
  return actions;
}

interface Row {
  id: number;
  title: string;
  is_read: boolean;
  link: string;
}


/** Waits until `selector` matches `count` elements: the page draws a change a moment after it. */
async function countBecomes(page: Page, selector: string, count: number): Promise<void> {
  await page.waitForFunction(([css, wanted]) => document.querySelectorAll(css as string).length === wanted, [selector, count] as const, { timeout: 10_000 });
}
describe('the bell', () => {
  it('shows 99, then 99+ for 100, hides the badge at 0, and opens an entry after a failed mark (fr)', async () => {
    await standIn.addNotifications('nurse', 99, { replace: true });
    await closing(openAs(browser, 'nurse', '/hospitalization'), async (client) => {
      const { page } = client;
      await badgeBecomes(page, '99');
      assert.equal(await page.locator(`${BELL} button.notification-bell-button`).getAttribute('aria-label'), 'Notifications (99 non lues)');

      // The panel counts again each time it opens.
      await standIn.addNotifications('nurse', 1);
      await openPanel(page);
      await badgeBecomes(page, '99+');
      await countBecomes(page, '.notification-panel .notification-entry', 6);
      assert.equal(await page.locator('.notification-panel .notification-entry').count(), 6);
      assert.equal(await page.locator('.notification-panel .notification-entry.unread').count(), 6);
      await closePanel(page);
      const lists = await logged('GET', '/notifications/');
      assert.deepEqual(lists.map((request) => request.query), [{ archived: 'false' }]);

      // Opening again asks for both once more; mark all read empties the badge and keeps the panel.
      await standIn.clearRequests();
      await openPanel(page);
      await page.locator('.notification-panel .mark-all-read').click();
      await badgeBecomes(page, null);
      await countBecomes(page, '.notification-panel .notification-entry.unread', 0);
      assert.equal(await page.locator('.notification-panel .notification-entry.unread').count(), 0);
      assert.equal(await page.locator('.notification-panel .mark-all-read').count(), 0);
      assert.equal((await logged('GET', '/notifications/')).length, 1);
      assert.ok((await logged('GET', '/notifications/unread-count/')).length >= 1);
      await closePanel(page);

      // An unread entry whose mark fails still leads to its page.
      await standIn.addNotifications('nurse', 1);
      const [latest] = (await api<{ results: Row[] }>('nurse', 'GET', '/notifications/?archived=false')).results;
      await standIn.forceAnswer('POST', `/notifications/${latest!.id}/read/`, 500, undefined, { once: true });
      await openPanel(page);
      await page.locator('.notification-panel .notification-entry').first().click();
      await page.waitForURL((url) => url.pathname === latest!.link);
      assert.deepEqual((await logged('POST', `/notifications/${latest!.id}/read/`)).map((request) => request.status), [500]);
      // The click closed the panel.
      await page.locator('.notification-panel').waitFor({ state: 'detached' });
    });
  });

  it('sends nothing through five hidden minutes, one count on becoming visible, then one a minute (en)', async () => {
    await closing(openAs(browser, 'secretary', '/patients', { lang: 'en', clock: new Date('2026-03-11T10:30:00Z') }), async (client) => {
      const { page } = client;
      const counts = async () => (await logged('GET', '/notifications/unread-count/')).length;
      await page.waitForFunction(() => !!document.querySelector('app-notification-bell .mat-badge'));
      assert.match((await page.locator(`${BELL} button.notification-bell-button`).getAttribute('aria-label')) ?? '', /^Notifications \(\d+ unread\)$/);
      await standIn.clearRequests();

      await setVisibility(page, 'hidden');
      await page.clock.runFor(5 * 60_000);
      await page.waitForTimeout(300);
      assert.equal(await counts(), 0);

      await setVisibility(page, 'visible');
      const until = Date.now() + 10_000;
      while ((await counts()) < 1 && Date.now() < until) await page.waitForTimeout(50);
      await page.waitForTimeout(300);
      assert.equal(await counts(), 1);

      await page.clock.runFor(60_000);
      const next = Date.now() + 10_000;
      while ((await counts()) < 2 && Date.now() < next) await page.waitForTimeout(50);
      assert.equal(await counts(), 2);
    });
  });
});

describe('the list page', () => {
  it('keeps its view, category and search in the address, each dropping the page, and offers each row its actions (fr)', async () => {
    await standIn.addNotifications('admin', 70, { replace: true });
    // Some read, some archived, to see each row's actions.
    const rows = (await api<{ results: Row[] }>('admin', 'GET', '/notifications/?page_size=70')).results;
    await api('admin', 'POST', `/notifications/${rows[0]!.id}/read/`, {});
    await api('admin', 'POST', `/notifications/${rows[1]!.id}/archive/`, {});
    await closing(openAs(browser, 'admin', '/notifications?state=foo&page=abc'), async (client) => {
      const { page } = client;
      await listSettled(page);
      assert.equal(await page.locator(`${LIST} h1`).textContent(), 'Notifications');
      const lastList = async () => (await logged('GET', '/notifications/')).at(-1)!.query;
      assert.deepEqual(await lastList(), { page: '1', archived: 'false' });
      assert.equal(await page.locator(`${LIST} .notification-row`).count(), 20);
      const first = page.locator(`${LIST} .notification-row`).first();
      // The read one: open and archive, no mark-read.
      assert.deepEqual(await actionsOf(first), ['open', 'archive']);
      assert.equal(await page.locator(`${LIST} .mark-all-read`).count(), 1);

      await client.open('/notifications?page=3');
      await listSettled(page);
      await choose(page, `${LIST} .state-filter mat-select`, 'Non lues');
      await page.waitForURL((url) => url.search === '?state=unread');
      await listSettled(page);
      assert.deepEqual(await lastList(), { page: '1', archived: 'false', unread: 'true' });

      await choose(page, `${LIST} .category-filter mat-select`, 'Pharmacie');
      await page.waitForURL((url) => url.searchParams.get('category') === 'pharmacy');
      await listSettled(page);
      assert.deepEqual(await lastList(), { page: '1', archived: 'false', unread: 'true', category: 'pharmacy' });

      await page.locator(`${LIST} input[name="search"]`).fill('stock');
      await page.waitForURL((url) => url.searchParams.get('search') === 'stock');
      await listSettled(page);
      assert.deepEqual(await lastList(), { page: '1', archived: 'false', unread: 'true', category: 'pharmacy', search: 'stock' });
      assert.equal(await page.locator(`${LIST} .notification-row`).count(), 12);

      // The archived view: no mark-all-read even with unread ones, no archive action.
      await choose(page, `${LIST} .state-filter mat-select`, 'Archivées');
      await page.waitForURL((url) => url.searchParams.get('state') === 'archived');
      await page.locator(`${LIST} input[name="search"]`).fill('');
      await page.waitForURL((url) => !url.searchParams.has('search'));
      await choose(page, `${LIST} .category-filter mat-select`, 'Toutes');
      await page.waitForURL((url) => url.search === '?state=archived');
      await listSettled(page);
      assert.equal(await page.locator(`${LIST} .notification-row`).count(), 1);
      assert.equal(await page.locator(`${LIST} .mark-all-read`).count(), 0);
      assert.equal(await page.locator(`${LIST} .notification-row button.archive`).count(), 0);
      assert.equal(await page.locator(`${LIST} .notification-row.archived`).count(), 1);

      // Back in the history: the search box shows the address's text again.
      await page.goBack();
      await page.goBack();
      await page.waitForURL((url) => url.searchParams.get('search') === 'stock');
      // The address changes first; the box follows it a moment later.
      await page.waitForFunction((selector) => document.querySelector<HTMLInputElement>(selector)?.value === 'stock', `${LIST} input[name="search"]`, { timeout: 10_000 });
      assert.equal(await page.locator(`${LIST} input[name="search"]`).inputValue(), 'stock');
    });
  });

  it('opens after a failed mark, stays put without a link, and goes back a page when an archive empties the last (en)', async () => {
    await standIn.addNotifications('doctor', 21, { replace: true });
    await closing(openAs(browser, 'doctor', '/notifications?page=2', { lang: 'en' }), async (client) => {
      const { page } = client;
      await listSettled(page);
      assert.equal(await page.locator(`${LIST} .notification-row`).count(), 1);
      assert.equal(await page.locator(`${LIST} .notification-row .unread-pill`).first().textContent(), 'Unread');
      await page.locator(`${LIST} .notification-row button.archive`).click();
      await page.waitForURL((url) => url.search === '');
      await listSettled(page);
      assert.equal(await page.locator(`${LIST} .notification-row`).count(), 20);
      assert.equal(await page.locator(`${LIST} app-list-empty-state`).count(), 0);

      // #6 is a system one, without a link: marked read, the page stays.
      const noLink = page.locator(`${LIST} .notification-row`, { hasText: 'Information #6' });
      assert.equal(await noLink.locator('button.open').count(), 0);
      await noLink.locator('button.mark-read').click();
      await noLink.locator('.unread-pill').waitFor({ state: 'detached' });
      assert.equal(client.path(), '/notifications');

      const target = page.locator(`${LIST} .notification-row`, { hasText: 'New lab order #8' });
      const id = (await api<{ results: Row[] }>('doctor', 'GET', '/notifications/?search=%238&category=laboratory')).results[0]!.id;
      await standIn.forceAnswer('POST', `/notifications/${id}/read/`, 503, undefined, { once: true });
      await target.locator('button.open').click();
      await page.waitForURL((url) => url.pathname === '/laboratory');
      assert.deepEqual((await logged('POST', `/notifications/${id}/read/`)).map((request) => request.status), [503]);

      // The archived one, with its English labels; an empty view says so.
      await client.open('/notifications?state=archived');
      await listSettled(page);
      const archived = page.locator(`${LIST} .notification-row.archived`);
      assert.equal(await archived.count(), 1);
      assert.match((await archived.locator('.row-meta').textContent()) ?? '', /Hospitalization\s*Low/);
      await client.open('/notifications?state=archived&category=billing');
      await listSettled(page);
      assert.match((await page.locator(`${LIST} app-list-empty-state`).textContent()) ?? '', /No notifications/);
    });
  });
});
