/**
 * Screenshots of the dashboard of each office role (doctor, secretary,
 * accountant, administrator) in French and English, on a 1440 x 900 window,
 * the program's own 1280 x 800 window and a 390 x 844 handset, the whole page;
 * and the charts inspected: a day's tooltip, a donut slice, the table views;
 * and the charts over a long period (a year of days, two years of months).
 * Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/dashboard.ts [folder]
 *
 * Writes PNG files to testing/browser/screenshots/out/ (git-ignored) unless a folder is given.
 */
import type { Page } from 'playwright-core';

import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;
const { dashboardSettled, daysUpToToday, fixDashboardStats } = await import('../tests/dashboard-helpers');

const ROLES = ['doctor', 'secretary', 'accountant', 'admin'] as const;

// The program's window is 1280 px wide, the menu beside the page.
const SIZES = [...VIEWPORTS, { name: 'laptop', width: 1280, height: 800 }] as const;

/** A day's tooltip on the appointments chart, read with the keys. */
async function inspectDay(page: Page): Promise<void> {
  const plot = page.locator('.appointments-chart app-bar-chart svg');
  await plot.scrollIntoViewIfNeeded();
  await plot.focus();
  await plot.press('ArrowLeft');
}

/** A slice of the invoices donut read from its legend. */
async function inspectSlice(page: Page): Promise<void> {
  await page.locator('.invoices-chart li[data-key="pending_payment"]').hover();
}

async function tables(page: Page): Promise<void> {
  for (const toggle of await page.locator('app-dashboard .view-toggle').all()) await toggle.click();
  await page.locator('.revenue-chart table').scrollIntoViewIfNeeded();
}

/** A year of days ending today and two years of months, with a slice of one invoice among hundreds. */
function longPeriod(): unknown {
  const today = new Date();
  const months = Array.from({ length: 24 }, (_, i) => {
    const month = new Date(today.getFullYear(), today.getMonth() - 23 + i, 1);
    return { month: `${month.getFullYear()}-${String(month.getMonth() + 1).padStart(2, '0')}`, amount: `${1_200_000 + ((i * 389_000) % 900_000)}.00` };
  });
  return {
    currency: 'XOF',
    appointments: { days: daysUpToToday(365), totals: { completed: 2900 }, no_show_rate: 0.08 },
    revenue: { months, total: '38000000.00' },
    invoices: {
      statuses: [
        { status: 'paid', count: 812, amount: '30500000.00' },
        { status: 'pending_payment', count: 1, amount: '25000.00' },
        { status: 'issued', count: 96, amount: '4100000.00' },
      ],
      balance_due: '4125000.00',
    },
  };
}

const browser = await launchBrowser();
try {
  await controls.reset();
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of SIZES) {
      const shot = async (name: string, username: string, after?: (page: Page) => Promise<void>, fullPage = true) =>
        shots.shoot(browser, {
          name: `${lang}-${viewport.name}-dashboard-${name}`,
          storage: { clinic_language: lang, ...sessionStorageOf(await controls.signIn(username)) },
          size: viewport,
          path: '/dashboard',
          ready: (page) => dashboardSettled(page, true),
          after,
          fullPage,
        });
      for (const role of ROLES) await shot(role, role);
      await shot('day', 'admin', inspectDay, false);
      await shot('slice', 'admin', inspectSlice, false);
      await shot('tables', 'admin', tables, false);
      await fixDashboardStats(longPeriod());
      for (const chart of ['appointments', 'revenue', 'invoices']) {
        await shot(`long-period-${chart}`, 'accountant', (page) => page.locator(`.${chart}-chart`).evaluate((card) => card.scrollIntoView({ block: 'center' })), false);
      }
      await fixDashboardStats(null);
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
