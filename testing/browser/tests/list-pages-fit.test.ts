/**
 * Every list page at the program's own window size, 1280 x 800 with the side
 * menu open, on the demo data, as a role that sees the most row actions, in
 * French (the longer texts) and English: the page never scrolls sideways, no
 * table is wider than its box, and each row's last action lies inside the
 * window, even with a medication named by one long unbroken word. On a
 * handset the two dates of a filter bar share one line.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { type Lang, api, openAs } from '../support/session';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });

const WINDOW = { width: 1280, height: 800 };
const HANDSET = { width: 390, height: 844 };
const LANGS: Lang[] = ['fr', 'en'];

const PAGES: { address: string; user: string; list: string }[] = [
  // A doctor who keeps the desk too: take and assign besides the desk's actions.
  { address: '/appointments', user: 'docdesk', list: 'app-appointment-list' },
  { address: '/patients', user: 'admin', list: 'app-patient-list' },
  { address: '/consultations', user: 'doctor', list: 'app-consultation-list' },
  { address: '/medical-records', user: 'doctor', list: 'app-medical-record-list' },
  { address: '/prescriptions', user: 'doctor', list: 'app-prescription-list' },
  { address: '/visitors', user: 'secretary', list: 'app-visitor-registry' },
  // Receive, split, edit and archive on a medication counted per box.
  { address: '/pharmacy', user: 'pharmacist', list: 'app-medication-list' },
  { address: '/billing', user: 'accountant', list: 'app-invoice-list' },
  { address: '/payments', user: 'admin', list: 'app-payment-list' },
  { address: '/laboratory', user: 'labtech', list: 'app-lab-order-list' },
  { address: '/lab-tests', user: 'admin', list: 'app-lab-test-list' },
  { address: '/hospitalization/stays', user: 'accountant', list: 'app-stay-list' },
  { address: '/notifications', user: 'nurse', list: 'app-notification-list' },
  { address: '/audit-log', user: 'admin', list: 'app-audit-log-list' },
  { address: '/staff', user: 'admin', list: 'app-staff-list' },
  { address: '/doctors', user: 'admin', list: 'app-doctor-list' },
  { address: '/departments', user: 'admin', list: 'app-department-list' },
];

/** Rows drawn and nothing loading: a table's rows or the notification items. */
async function rowsShown(page: Page, list: string): Promise<void> {
  await page.waitForFunction((selector) => {
    const host = document.querySelector(selector);
    return !!host && !host.querySelector('mat-spinner') && host.querySelectorAll('tr.mat-mdc-row, .notification-row').length > 0;
  }, list);
}

interface Misfit {
  pageWidth: number;
  /** Tables wider than their box: "table width / box width". */
  wideTables: string[];
  /** Rows with an action that ends past the window or its table's box: "row: right edge". */
  hiddenActions: string[];
  rows: number;
}

function misfits(page: Page, list: string): Promise<Misfit> {
  return page.evaluate((selector) => {
    const host = document.querySelector(selector)!;
    const wideTables: string[] = [];
    for (const box of Array.from(host.querySelectorAll<HTMLElement>('.table-scroll'))) {
      if (box.scrollWidth > box.clientWidth) wideTables.push(`${box.scrollWidth} / ${box.clientWidth}`);
    }
    const hiddenActions: string[] = [];
    const rows = Array.from(host.querySelectorAll<HTMLElement>('tr.mat-mdc-row, .notification-row'));
    rows.forEach((row, index) => {
      // The rightmost, not the last written: a row whose actions wrap ends its first line further right.
      const actions = Array.from(row.querySelectorAll<HTMLElement>('.row-actions button, .row-actions a'));
      if (!actions.length) return;
      const edge = Math.max(...actions.map((action) => action.getBoundingClientRect().right));
      const box = row.closest('.table-scroll')?.getBoundingClientRect().right ?? innerWidth;
      if (edge > Math.min(innerWidth, box) + 0.5) hiddenActions.push(`${index + 1}: ${Math.round(edge)}`);
    });
    return { pageWidth: document.documentElement.scrollWidth, wideTables, hiddenActions, rows: rows.length };
  }, list);
}

describe('at the window size of the program, 1280 x 800', () => {
  for (const { address, user, list } of PAGES) {
    it(`${address} as ${user} fits, every row's actions in sight`, async () => {
      for (const lang of LANGS) {
        await closing(openAs(browser, user, address, { lang, viewport: WINDOW }), async (client) => {
          const { page } = client;
          await rowsShown(page, list);
          assert.ok(await page.locator('mat-sidenav.mat-drawer-opened').isVisible(), 'the side menu is open');
          const found = await misfits(page, list);
          assert.ok(found.rows > 0);
          assert.deepEqual(
            { pageWidth: found.pageWidth, wideTables: found.wideTables, hiddenActions: found.hiddenActions },
            { pageWidth: WINDOW.width, wideTables: [], hiddenActions: [] },
            `${address} (${lang})`,
          );
        });
      }
    });
  }
});

describe('a word too long for any column', () => {
  it('a medication named by one unbroken word breaks inside its cell, and /pharmacy still fits', async () => {
    const long = 'Amoxicillineacideclavulaniquesuspensionbuvablepournourrissonsflacon';
    await closing(openAs(browser, 'pharmacist', '/pharmacy', { lang: 'fr', viewport: WINDOW }), async (client) => {
      const { page } = client;
      // The list as the server answers it with such a name; the stand-in's data, which the other tests read, stay as they are.
      await page.route(
        (url) => url.href.startsWith(`${API_BASE}/pharmacy/medications/?`),
        async (route) => {
          const listed = await api<{ results: { name: string }[] }>('pharmacist', 'GET', route.request().url().slice(API_BASE.length));
          listed.results[1]!.name = long;
          await route.fulfill({ json: listed });
        },
      );
      await client.open('/pharmacy');
      await rowsShown(page, 'app-medication-list');
      assert.equal((await page.locator('app-medication-list td.name').nth(1).textContent())?.trim(), long);
      const found = await misfits(page, 'app-medication-list');
      assert.deepEqual(
        { pageWidth: found.pageWidth, wideTables: found.wideTables, hiddenActions: found.hiddenActions },
        { pageWidth: WINDOW.width, wideTables: [], hiddenActions: [] },
      );
    });
  });
});

describe('on a handset', () => {
  for (const { address, user, list } of [
    { address: '/audit-log', user: 'admin', list: 'app-audit-log-list' },
    { address: '/payments', user: 'accountant', list: 'app-payment-list' },
    { address: '/visitors', user: 'secretary', list: 'app-visitor-registry' },
  ]) {
    it(`${address}: From and To share one line`, async () => {
      await closing(openAs(browser, user, address, { lang: 'fr', viewport: HANDSET }), async (client) => {
        const { page } = client;
        const from = page.locator(`${list} .filters .date-from`);
        const to = page.locator(`${list} .filters .date-to`);
        await to.waitFor();
        const [a, b] = [(await from.boundingBox())!, (await to.boundingBox())!];
        assert.equal(Math.round(a.y), Math.round(b.y), 'on one line');
        assert.ok(a.x + a.width <= b.x && b.x + b.width <= HANDSET.width, `side by side inside the window: ${JSON.stringify([a, b])}`);
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), HANDSET.width);
      });
    });
  }
});
