/**
 * Screenshots of the sign-in page and of the signed-in frame, in French and
 * English, on a 1280 x 800 window and a 390 x 844 handset, for checking the
 * layout by eye. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/take.ts
 *
 * Writes PNG files to testing/browser/screenshots/out/ (git-ignored).
 */
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startStandIn } from '../support/stand-in-process';
import { serveStatic } from '../support/static-server';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const appDir = join(root, 'dist/frontend/browser');
const outDir = join(here, 'out');

if (!existsSync(join(appDir, 'index.html'))) {
  console.error(`missing build in ${appDir}: run "npm run build" first`);
  process.exit(1);
}
mkdirSync(outDir, { recursive: true });

const standIn = await startStandIn(join(root, 'testing/clinic-server'));
const app = await serveStatic(appDir);
// The support modules read these when they load.
process.env.KORVEL_STAND_IN_URL = standIn.url;
process.env.KORVEL_APP_URL = app.url;
const { launchBrowser, openClient, sessionStorageOf, settle } = await import('../support/client');
const { standIn: controls } = await import('../support/stand-in');

const VIEWPORTS = [
  { name: 'desktop', width: 1280, height: 800 },
  { name: 'handset', width: 390, height: 844 },
] as const;
const ACCOUNTS = ['admin', 'nurse', 'accountant'] as const;

const browser = await launchBrowser();
const written: string[] = [];
try {
  await controls.reset();
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = async (name: string, storage: Record<string, string>, path: string, after?: (page: import('playwright-core').Page) => Promise<void>) => {
        const client = await openClient(browser, { storage: { clinic_language: lang, ...storage } });
        try {
          await client.page.setViewportSize({ width: viewport.width, height: viewport.height });
          await client.open(path);
          await after?.(client.page);
          // Let the drawer and menu animations end.
          await client.page.waitForTimeout(400);
          const file = join(outDir, `${lang}-${viewport.name}-${name}.png`);
          await client.page.screenshot({ path: file });
          written.push(file);
        } finally {
          await client.close();
        }
      };

      await shot('login', {}, '/login');
      for (const account of ACCOUNTS) {
        const storage = sessionStorageOf(await controls.signIn(account));
        await shot(account, storage, '/');
        if (viewport.name === 'handset' && account === 'admin') {
          await shot(`${account}-drawer`, storage, '/', async (page) => {
            await page.click('app-bottom-nav .more');
            await settle(page);
          });
        }
        if (account === 'admin') {
          await shot(`${account}-user-menu`, storage, '/', async (page) => {
            await page.click('.chip');
            await page.waitForSelector('.mat-mdc-menu-panel');
          });
        }
      }
    }
  }
} finally {
  await browser.close();
  await Promise.all([app.close(), standIn.stop()]);
}
console.log(written.map((file) => file.slice(root.length + 1)).join('\n'));
