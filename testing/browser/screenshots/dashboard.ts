/**
 * Screenshots of the dashboard of each office role (doctor, secretary,
 * accountant, administrator) in French and English, on a 1440 x 900 window
 * and a 390 x 844 handset, the whole page; and the charts inspected: a day's
 * tooltip, a donut slice, the table views. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/dashboard.ts [folder]
 *
 * Writes PNG files to testing/browser/screenshots/out/ (git-ignored) unless a folder is given.
 */
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import type { Page } from 'playwright-core';

import { startStandIn } from '../support/stand-in-process';
import { serveStatic } from '../support/static-server';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const appDir = join(root, 'dist/frontend/browser');
const outDir = resolve(process.argv[2] ?? join(here, 'out'));

if (!existsSync(join(appDir, 'index.html'))) {
  console.error(`missing build in ${appDir}: run "npm run build" first`);
  process.exit(1);
}
mkdirSync(outDir, { recursive: true });

const standIn = await startStandIn(join(root, 'testing/clinic-server'));
const app = await serveStatic(appDir);
process.env.KORVEL_STAND_IN_URL = standIn.url;
process.env.KORVEL_APP_URL = app.url;
const { launchBrowser, openClient, sessionStorageOf } = await import('../support/client');
const { standIn: controls } = await import('../support/stand-in');
const { dashboardSettled } = await import('../tests/dashboard-helpers');

const VIEWPORTS = [
  { name: 'desktop', width: 1440, height: 900 },
  { name: 'handset', width: 390, height: 844 },
] as const;

const ROLES = ['doctor', 'secretary', 'accountant', 'admin'] as const;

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

const browser = await launchBrowser();
const written: string[] = [];
try {
  await controls.reset();
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = async (name: string, username: string, after?: (page: Page) => Promise<void>, fullPage = true) => {
        const session = await controls.signIn(username);
        const client = await openClient(browser, { storage: { clinic_language: lang, ...sessionStorageOf(session) } });
        try {
          await client.page.setViewportSize({ width: viewport.width, height: viewport.height });
          await client.open('/dashboard');
          await dashboardSettled(client.page, true);
          await after?.(client.page);
          await client.page.waitForTimeout(500);
          const file = join(outDir, `${lang}-${viewport.name}-dashboard-${name}.png`);
          await client.page.screenshot({ path: file, fullPage });
          written.push(file);
        } finally {
          await client.close();
        }
      };
      for (const role of ROLES) await shot(role, role);
      await shot('day', 'admin', inspectDay, false);
      await shot('slice', 'admin', inspectSlice, false);
      await shot('tables', 'admin', tables, false);
    }
  }
} finally {
  await browser.close();
  await Promise.all([app.close(), standIn.stop()]);
}
console.log(written.map((file) => (file.startsWith(root) ? file.slice(root.length + 1) : file)).join('\n'));
