/**
 * The dashboard against the stand-in, one signed-in client per office role:
 * the blocks and the exact requests of each role, the charts read with the
 * pointer and the keys, the table view, and figures fixed by the test (no
 * activity, no rate) in both languages.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { type Client, closing } from '../support/client';
import { shownText } from '../support/page';
import { openAs } from '../support/session';
import { standIn } from '../support/stand-in';
import { DASHBOARD_CALLS, dashboardSettled, emptyStats, fixDashboardStats } from './dashboard-helpers';
import { callsTo } from '../support/api-calls';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

function dashboardCalls(client: Client): string[] {
  return DASHBOARD_CALLS.flatMap((prefix) => callsTo(client, prefix)).sort();
}

function localToday(): string {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
}

async function texts(page: Page, selector: string): Promise<string[]> {
  return (await page.locator(selector).allTextContents()).map((text) => text.replace(/\s+/g, ' ').trim());
}

/** The KPI figures shown, by the class of their card. */
async function figures(page: Page): Promise<Record<string, string>> {
  const cards = await page.locator('app-dashboard app-kpi-card').evaluateAll((nodes) =>
    nodes.map((node) => [String(node.getAttribute('class')).split(' ').find((name: string) => name.startsWith('kpi-')) ?? '', node.querySelector('.value')?.textContent?.trim() ?? '']),
  );
  return Object.fromEntries(cards);
}

/** The window the program opens. */
const PROGRAM_WINDOW = { width: 1280, height: 800 };

/** Waits until the grid of blocks has `columns` columns; fails with the count it kept. */
async function columnsBecome(page: Page, columns: number): Promise<void> {
  const grid = page.locator('app-dashboard .blocks:not(.pair)');
  const shown = () => grid.evaluate((node) => getComputedStyle(node).gridTemplateColumns.split(' ').length);
  try {
    await page.waitForFunction((wanted) => {
      const node = document.querySelector('app-dashboard .blocks:not(.pair)');
      return node !== null && getComputedStyle(node).gridTemplateColumns.split(' ').length === wanted;
    }, columns, { timeout: 10_000 });
  } catch {
    assert.fail(`${await shown()} columns at ${page.viewportSize()?.width} px, not ${columns}`);
  }
}

async function count(username: string, path: string): Promise<string> {
  const session = await standIn.signIn(username);
  const response = await fetch(`${process.env.KORVEL_STAND_IN_URL}/api/v1${path}`, { headers: { authorization: `Bearer ${session.access}` } });
  return String(((await response.json()) as { count: number }).count);
}

describe('the dashboard of each office role', () => {
  it('an accountant: unpaid invoices, the cash summary and the charts, from exactly four requests (en); no activity and no rate through the fixed figures', async () => {
    await closing(openAs(browser, 'accountant', '/dashboard', { lang: 'en' }), async (client) => {
      const { page } = client;
      await dashboardSettled(page, true);
      assert.equal(await shownText(page.locator('app-dashboard h1')), 'Welcome, Fatou');
      assert.deepEqual(dashboardCalls(client), [
        'GET /billing/?status=issued&page_size=1',
        'GET /billing/?status=pending_payment&page_size=1',
        'GET /payments/summary/',
        'GET /reports/dashboard/',
      ]);
      const unpaid = Number(await count('accountant', '/billing/?status=issued&page_size=1')) + Number(await count('accountant', '/billing/?status=pending_payment&page_size=1'));
      assert.deepEqual(await figures(page), { 'kpi-unpaid': String(unpaid) });
      assert.equal(await page.locator('app-dashboard app-cash-summary').count(), 1);
      assert.equal(await page.locator('app-dashboard .new-appointment, app-dashboard .schedule, app-dashboard .activity').count(), 0);
      assert.equal(await page.locator('app-dashboard .chart-card').count(), 3);

      await fixDashboardStats(emptyStats());
      await client.open('/dashboard');
      await dashboardSettled(page, true);
      assert.deepEqual(await texts(page, '.appointments-chart .secondary'), ['0 appointments attended']);
      assert.deepEqual(await texts(page, '.chart-card app-bar-chart, .chart-card app-donut-chart'), [
        'No data for this period.',
        'No data for this period.',
        'No data for this period.',
      ]);
      assert.equal(await page.locator('app-dashboard .view-toggle, app-dashboard .legend').count(), 0);
      assert.match(await shownText(page.locator('.revenue-chart .figure')), /of which this month: 0\sF\sCFA$/);
    });
  });

  it('a secretary: the schedule of today, at most five lines under the full count, the cash summary, no clinical queue (fr); a rate of 0 and a failed figure', async () => {
    await closing(openAs(browser, 'secretary', '/dashboard'), async (client) => {
      const { page } = client;
      await dashboardSettled(page, true);
      assert.equal(await shownText(page.locator('app-dashboard h1')), 'Bienvenue, Moussa');
      const today = localToday();
      assert.deepEqual(dashboardCalls(client), [
        `GET /appointments/?date=${today}&page_size=5`,
        'GET /billing/?status=issued&page_size=1',
        'GET /billing/?status=pending_payment&page_size=1',
        'GET /payments/summary/',
        'GET /reports/dashboard/',
      ]);
      const shown = await figures(page);
      assert.deepEqual(Object.keys(shown), ['kpi-today', 'kpi-unpaid']);
      assert.equal(shown['kpi-today'], await count('secretary', `/appointments/?date=${today}&page_size=5`));
      const lines = page.locator('app-dashboard .schedule-line');
      assert.equal(await lines.count(), Math.min(5, Number(shown['kpi-today'])));
      const first = await lines.first().evaluate((line) => ({
        initials: line.querySelector('.initials')!.textContent!.trim(),
        patient: line.querySelector('.patient')!.textContent!.trim(),
        chip: line.querySelector('app-status-chip span')?.className ?? '',
      }));
      const words = first.patient.split('(')[0]!.trim().split(/\s+/);
      assert.equal(first.initials, (words[0]![0]! + (words[1]?.[0] ?? '')).toUpperCase());
      assert.match(first.chip, /^status-chip-/);
      assert.equal(await page.locator('app-dashboard .new-appointment').getAttribute('href'), '/appointments');

      await fixDashboardStats({ ...(emptyStats() as object), appointments: { days: [{ date: '2026-03-05', completed: 4, no_show: 0, cancelled: 0 }], totals: { completed: 4 }, no_show_rate: 0 } });
      await standIn.forceAnswer('GET', '/billing/', 500);
      await client.open('/dashboard');
      await dashboardSettled(page, true);
      assert.equal((await texts(page, '.appointments-chart .secondary'))[0]!.replace(/\s/g, ' '), '4 rendez-vous honorés · taux d\'absence 0 %');
      // A count that failed shows 0, and nothing else is affected.
      assert.equal((await figures(page))['kpi-unpaid'], '0');
      assert.ok((await page.locator('app-dashboard .schedule-line').count()) > 0);
    });
  });

  it('a doctor: own schedule, the clinical queue and unpaid invoices, no cash summary nor activity (en); the charts read with the pointer, the keys and as a table', async () => {
    await closing(openAs(browser, 'doctor', '/dashboard', { lang: 'en' }), async (client) => {
      const { page } = client;
      await dashboardSettled(page, true);
      const today = localToday();
      assert.deepEqual(dashboardCalls(client), [
        `GET /appointments/?date=${today}&page_size=5`,
        'GET /billing/?status=issued&page_size=1',
        'GET /billing/?status=pending_payment&page_size=1',
        'GET /consultations/?status=draft&page_size=1',
        'GET /prescriptions/?status=draft&page_size=1',
        'GET /reports/dashboard/',
      ]);
      assert.deepEqual(Object.keys(await figures(page)), ['kpi-today', 'kpi-draft-consultations', 'kpi-draft-prescriptions', 'kpi-unpaid']);
      assert.equal(await page.locator('app-dashboard app-cash-summary, app-dashboard .activity').count(), 0);

      const chart = page.locator('.appointments-chart app-bar-chart');
      const plot = chart.locator('svg');
      // Counts: whole-number graduations only.
      for (const tick of await texts(page, '.appointments-chart .tick')) assert.match(tick, /^\d+$/);
      // Every 7th day at most, counted back from today's.
      const labels = await page.locator('.appointments-chart .category').count();
      assert.ok(labels >= 1 && labels <= 5, `${labels} day labels`);

      const columns = chart.locator('.hit');
      assert.equal(await columns.count(), 30);
      await columns.nth(3).hover();
      const tooltip = chart.locator('.tooltip');
      await tooltip.waitFor();
      const rows = await texts(page, '.appointments-chart .tooltip-row');
      assert.equal(rows.length, 4);
      assert.match(rows[0]!, /^\d+\s*Attended$/);
      assert.match(rows[3]!, /^\d+\s*Total$/);
      assert.match(await shownText(chart.locator('.tooltip-title')), /^[A-Z][a-z]+day, [A-Z][a-z]+ \d+$/);
      await page.mouse.move(5, 5);
      await tooltip.waitFor({ state: 'detached' });

      await plot.focus();
      const lastTitle = await shownText(chart.locator('.tooltip-title'));
      await plot.press('ArrowRight');
      assert.equal(await shownText(chart.locator('.tooltip-title')), lastTitle);
      await plot.press('ArrowLeft');
      assert.notEqual(await shownText(chart.locator('.tooltip-title')), lastTitle);

      await chart.locator('.view-toggle').click();
      await chart.locator('table').waitFor();
      assert.deepEqual(await texts(page, '.appointments-chart thead th'), ['Period', 'Attended', 'No-shows', 'Cancelled', 'Total']);
      assert.equal(await chart.locator('tbody tr').count(), 30);
      assert.equal((await texts(page, '.appointments-chart tbody th')).at(-1), lastTitle);
      await chart.locator('.view-toggle').click();
      await plot.waitFor();

      const donut = page.locator('.invoices-chart app-donut-chart');
      await donut.locator('li[data-key="paid"]').hover();
      await page.waitForFunction(() => document.querySelector('.invoices-chart .centre')?.textContent?.includes('Paid ·'));
      await page.mouse.move(5, 5);
      assert.match(await shownText(donut.locator('.centre')), /Balance due/);
    });
  });

  it("an administrator: every block with the latest journal entries (fr); the grid's columns follow the page's width beside the menu", async () => {
    await closing(openAs(browser, 'admin', '/dashboard', { viewport: PROGRAM_WINDOW }), async (client) => {
      const { page } = client;
      await dashboardSettled(page, true);
      assert.equal(await shownText(page.locator('app-dashboard h1')), 'Bienvenue, Aïssatou');
      assert.equal(dashboardCalls(client).length, 8);
      assert.ok(dashboardCalls(client).includes('GET /audit-log/?page_size=8'));
      assert.deepEqual(Object.keys(await figures(page)), ['kpi-today', 'kpi-draft-consultations', 'kpi-draft-prescriptions', 'kpi-unpaid']);
      const entries = await texts(page, 'app-dashboard .activity-line .who span:first-child');
      assert.ok(entries.length > 0 && entries.length <= 8);
      for (const entry of entries) assert.match(entry, / — /);
      assert.equal(await page.locator('app-dashboard .activity .card-action').getAttribute('href'), '/audit-log');
      assert.equal(await page.locator('app-dashboard app-cash-summary').count(), 1);

      // The program's window leaves the page about 1,000 px beside the menu:
      // two columns, and the schedule's names whole.
      await columnsBecome(page, 2);
      const cut = await page
        .locator('app-dashboard .schedule .who > span')
        .evaluateAll((spans) => spans.filter((span) => span.scrollWidth > span.clientWidth).map((span) => span.textContent));
      assert.deepEqual(cut, []);
      // A page of 1,200 px and more, beside the same menu.
      await page.setViewportSize({ width: 1680, height: 1050 });
      await columnsBecome(page, 3);
      await page.setViewportSize({ width: 390, height: 844 });
      await columnsBecome(page, 1);
    });
  });
});
