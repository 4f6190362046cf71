/**
 * The audit log and the activity report against the stand-in: filters in
 * the address (one request per pause in the typing, back to page 1 on a
 * new action), dates as local days with the browser far from UTC, and the
 * report's period, its PDF and its failure.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, type Client, closing } from '../support/client';
import { holdAnswers, pause, pressTwice } from '../support/page';
import { type OpenAsOptions, openAs } from '../support/session';
import { standIn } from '../support/stand-in';
import { type ListPageHarness, plain, withListPage } from '../support/harnesses';
import { callsTo } from '../support/api-calls';
import { browserForFile } from '../support/test-file';

const LIST = 'app-audit-log-list';

let browser: Browser;
browserForFile((launched) => (browser = launched));

/** The audit log as the administrator sees it at `address`, once its first page is on screen. */
function onAuditLog(address: string, options: OpenAsOptions, body: (list: ListPageHarness, client: Client) => Promise<void>): Promise<void> {
  return withListPage(browser, { username: 'admin', address, host: LIST }, options, body);
}

describe('the audit log', () => {
  it('one request per pause in the typing; an action chosen on page 4 lists page 1 (en)', async () => {
    await onAuditLog('/audit-log?page=4', { lang: 'en', clock: new Date() }, async (list, client) => {
      const { page } = list;
      assert.equal(callsTo(client, '/audit-log/').at(-1), 'GET /audit-log/?page=4');

      await list.filter('.action-filter', 'Login');
      await page.waitForURL(/action=login/);
      await list.settled();
      assert.equal(client.path(), '/audit-log?action=login');
      assert.equal(callsTo(client, '/audit-log/').at(-1), 'GET /audit-log/?page=1&action=login');
      const actions = (await list.root.locator('.action-chip').allTextContents()).map((text) => text.trim());
      assert.ok(actions.length > 0 && actions.every((action) => action === 'Login'));

      const before = callsTo(client, '/audit-log/').length;
      // The page's timers stand still while the keys go in, so a busy machine
      // cannot stretch the gap between two keys past the search's wait.
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 10_000));
      await list.searchInput.pressSequentially('adm', { delay: 60 });
      const searched = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/audit-log/?`) && response.url().includes('search=adm'));
      await page.clock.runFor(300);
      await page.clock.resume();
      await page.waitForURL(/search=adm/);
      // The rows of that search; then a moment for a second request that must not come.
      await searched;
      await list.settled();
      await pause(400);
      assert.deepEqual(callsTo(client, '/audit-log/').slice(before), ['GET /audit-log/?page=1&action=login&search=adm']);

      await list.search('');
      await page.waitForURL((url) => !url.search.includes('search'));
      assert.equal(client.path(), '/audit-log?action=login');
    });
  });

  it('the address fills the search and dates; picked dates are local days, the browser far from UTC (fr)', async () => {
    const address = '/audit-log?search=Patient&dateFrom=2026-03-01&dateTo=2026-03-31';
    await onAuditLog(address, { timeZone: 'Pacific/Kiritimati' }, async (list, client) => {
      const { page } = list;
      assert.equal(await list.searchInput.inputValue(), 'Patient');
      assert.equal(await page.locator('.date-from input').inputValue(), '01/03/2026');
      assert.equal(await page.locator('.date-to input').inputValue(), '31/03/2026');
      assert.equal(
        callsTo(client, '/audit-log/').at(-1),
        'GET /audit-log/?page=1&search=Patient&created_at__gte=2026-03-01&created_at__lte=2026-03-31',
      );

      await page.locator('.date-to input').fill('15/03/2026');
      await page.locator('.date-to input').blur();
      await page.waitForURL(/dateTo=2026-03-15/);
      await list.settled();
      assert.equal(client.path(), '/audit-log?search=Patient&dateFrom=2026-03-01&dateTo=2026-03-15');
      assert.equal(
        callsTo(client, '/audit-log/').at(-1),
        'GET /audit-log/?page=1&search=Patient&created_at__gte=2026-03-01&created_at__lte=2026-03-15',
      );
      await page.locator('.date-from input').fill('');
      await page.locator('.date-from input').blur();
      await page.waitForURL((url) => !url.search.includes('dateFrom'));
    });
  });

  it('a To that is no day is refused under its field; the address and the list keep the last day, and a line says so (fr)', async () => {
    await onAuditLog('/audit-log', {}, async (list, client) => {
      const { page } = list;
      const to = page.locator(`${LIST} .date-to input`);
      const toError = page.locator(`${LIST} .date-to mat-error`);
      const period = page.locator(`${LIST} .shown-period[role="status"]`);

      await to.fill('15/03/2026');
      await to.press('Enter');
      await page.waitForURL(/dateTo=2026-03-15/);
      await list.settled();
      const filtered = callsTo(client, '/audit-log/');
      assert.equal(filtered.at(-1), 'GET /audit-log/?page=1&created_at__lte=2026-03-15');

      await to.selectText();
      await to.pressSequentially('31/02/2026');
      await to.press('Enter');
      await toError.waitFor();
      assert.equal(plain(await toError.textContent()), 'Date invalide');
      assert.equal(plain(await period.textContent()), "Liste affichée : jusqu'au 15/03/2026");
      await to.blur();
      assert.equal(await to.inputValue(), '31/02/2026');
      assert.equal(client.path(), '/audit-log?dateTo=2026-03-15');
      assert.deepEqual(callsTo(client, '/audit-log/'), filtered);

      // A day lets go of the refusal, and so does an empty field, which clears the end.
      await to.fill('20/03/2026');
      await to.blur();
      await page.waitForURL(/dateTo=2026-03-20/);
      await toError.waitFor({ state: 'detached' });
      assert.equal(plain(await period.textContent()), '');

      await to.fill('31/02/2026');
      await to.press('Enter');
      await toError.waitFor();
      await to.fill('');
      await to.press('Enter');
      await page.waitForURL((url) => !url.search.includes('dateTo'));
      await toError.waitFor({ state: 'detached' });
      assert.equal(plain(await period.textContent()), '');
    });
  });

  it('a member who is not an administrator is sent away', async () => {
    await closing(openAs(browser, 'accountant', '/audit-log'), async (client) => {
      assert.notEqual(client.path(), '/audit-log');
      assert.deepEqual(callsTo(client, '/audit-log/'), []);
    });
  });
});

describe('the activity report', () => {
  it('sends only the dates given, opens the PDF, and shows a server failure with the dates kept (fr)', async () => {
    await closing(openAs(browser, 'admin', '/reports'), async (client) => {
      const { page } = client;
      const generate = page.locator('app-activity-report button.generate');
      await generate.waitFor();

      let opening = client.context.waitForEvent('page');
      await generate.click();
      const tab = await opening;
      await tab.close();
      assert.equal(callsTo(client, '/reports/activity/').at(-1), 'GET /reports/activity/');

      await page.locator('.date-from input').fill('02/03/2026');
      await page.locator('.date-from input').blur();
      opening = client.context.waitForEvent('page');
      const answered = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/reports/activity/`));
      await generate.click();
      const response = await answered;
      assert.equal(Buffer.from((await response.body()).subarray(0, 5)).toString(), '%PDF-');
      await (await opening).close();
      assert.equal(callsTo(client, '/reports/activity/').at(-1), 'GET /reports/activity/?date_from=2026-03-02');

      await standIn.forceAnswer('GET', '/reports/activity/', 500);
      await generate.click();
      const error = page.locator('app-activity-report .error');
      await error.waitFor();
      assert.equal(
        (await error.textContent())?.trim(),
        "Génération du rapport impossible. Réessayez dans un instant. Erreur interne du serveur : réessayez plus tard ou contactez l'administrateur (erreur 500).",
      );
      assert.equal(await page.locator('.date-from input').inputValue(), '02/03/2026');
      assert.equal(await generate.isEnabled(), true);
    });
  });

  /** Types a day into the report's From or To field as a user does, and leaves the field. */
  async function typeDay(page: Page, field: '.date-from' | '.date-to', day: string): Promise<void> {
    await page.locator(`app-activity-report ${field} input`).fill(day);
    await page.locator(`app-activity-report ${field} input`).blur();
  }

  const reversed = [
    { lang: 'fr', from: '05/03/2026', to: '01/03/2026', reason: 'La date de début ne peut pas suivre la date de fin.' },
    { lang: 'en', from: '3/5/2026', to: '3/1/2026', reason: 'The start date cannot be after the end date.' },
  ] as const;
  for (const { lang, from, to, reason } of reversed) {
    it(`a From after the To shows the server's reason, not a retry, with the dates kept (${lang})`, async () => {
      await closing(openAs(browser, 'admin', '/reports', { lang }), async (client) => {
        const { page } = client;
        await typeDay(page, '.date-from', from);
        await typeDay(page, '.date-to', to);
        await page.locator('app-activity-report button.generate').click();
        const error = page.locator('app-activity-report .error');
        await error.waitFor();
        assert.equal((await error.textContent())?.trim(), reason);
        assert.equal(callsTo(client, '/reports/activity/').at(-1), 'GET /reports/activity/?date_from=2026-03-05&date_to=2026-03-01');
        assert.equal(await page.locator('app-activity-report .date-from input').inputValue(), from);
        assert.equal(await page.locator('app-activity-report .date-to input').inputValue(), to);
      });
    });
  }

  // A year on two digits and a fragment are no day either, whatever the
  // browser's own parser would make of them.
  const unreadable = [
    { lang: 'fr', typed: '31/13/2026', message: 'Date invalide' },
    { lang: 'fr', typed: '1/2/26', message: 'Date invalide' },
    { lang: 'fr', typed: '12', message: 'Date invalide' },
    { lang: 'en', typed: 'abc', message: 'Invalid date' },
  ] as const;
  for (const { lang, typed, message } of unreadable) {
    it(`a From that is no day ("${typed}") is refused under its field, not sent as no date (${lang})`, async () => {
      await closing(openAs(browser, 'admin', '/reports', { lang }), async (client) => {
        const { page } = client;
        await typeDay(page, '.date-from', typed);
        await page.locator('app-activity-report button.generate').click();
        const fieldError = page.locator('app-activity-report .date-from mat-error');
        await fieldError.waitFor();
        assert.equal((await fieldError.textContent())?.trim(), message);
        assert.deepEqual(callsTo(client, '/reports/activity/'), []);
        assert.equal(await page.locator('app-activity-report .date-from input').inputValue(), typed);
      });
    });
  }

  it('a day after today typed by hand is refused under its field and sends nothing; two presses send one report (fr)', async () => {
    // Today is the 11th of March for the page, whatever the machine's day.
    await closing(openAs(browser, 'admin', '/reports', { clock: new Date('2026-03-11T12:00:00Z') }), async (client) => {
      const { page } = client;
      const generate = page.locator('app-activity-report button.generate');
      await typeDay(page, '.date-to', '12/03/2026');
      await generate.click();
      const fieldError = page.locator('app-activity-report .date-to mat-error');
      await fieldError.waitFor();
      assert.equal((await fieldError.textContent())?.trim(), 'Date invalide');
      assert.deepEqual(callsTo(client, '/reports/activity/'), []);
      assert.equal(await page.locator('app-activity-report .error').count(), 0);

      // Today itself is a day the report may end on.
      await typeDay(page, '.date-to', '11/03/2026');
      await fieldError.waitFor({ state: 'detached' });
      const release = await holdAnswers(page, /\/reports\/activity\//);
      const sent = page.waitForRequest((request) => request.url().startsWith(`${API_BASE}/reports/activity/`));
      await pressTwice(generate);
      await page.locator('app-activity-report button.generate[aria-busy="true"]:disabled').waitFor();
      await sent;
      assert.deepEqual(callsTo(client, '/reports/activity/'), ['GET /reports/activity/?date_to=2026-03-11']);
      const opening = client.context.waitForEvent('page');
      release();
      await (await opening).close();
      await page.locator('app-activity-report button.generate:not([aria-busy]):enabled').waitFor();
      assert.deepEqual(callsTo(client, '/reports/activity/'), ['GET /reports/activity/?date_to=2026-03-11']);
    });
  });
});
