/**
 * Screenshots of the spoken help in French and English, on a 1440 x 900
 * window and a 390 x 844 handset: the panel's list of a secretary on the
 * patients page, the panel playing a capsule, and the help page. Builds
 * nothing: run "npm run build" and the recordings script first.
 *
 *     npx tsx testing/browser/screenshots/help.ts [output folder]
 *
 * Writes PNG files to the folder given, else to
 * testing/browser/screenshots/out/ (git-ignored).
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

const VIEWPORTS = [
  { name: 'desktop', width: 1440, height: 900 },
  { name: 'handset', width: 390, height: 844 },
] as const;

async function openPanel(page: Page): Promise<void> {
  await page.click('app-shell .help-button');
  await page.waitForSelector('app-help-panel .help-capsule');
  // The sheet's opening animation.
  await page.waitForTimeout(400);
}

const browser = await launchBrowser();
const written: string[] = [];
try {
  await controls.reset();
  const session = sessionStorageOf(await controls.signIn('secretary'));
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const client = await openClient(browser, {
        storage: { clinic_language: lang, ...session, 'korvel.help.listened': '["connexion"]' },
      });
      const shot = async (name: string) => {
        const file = join(outDir, `${lang}-${viewport.name}-help-${name}.png`);
        await client.page.screenshot({ path: file });
        written.push(file);
      };
      try {
        const page = client.page;
        page.setDefaultTimeout(90_000);
        await page.setViewportSize({ width: viewport.width, height: viewport.height });
        await client.open('/patients');
        await openPanel(page);
        await shot('panel');
        await page.click('app-help-panel [data-capsule="patient-ajouter"]');
        await page.waitForFunction(() => (document.querySelector<HTMLAudioElement>('app-help-panel audio')?.currentTime ?? 0) > 1);
        await page.click('app-help-panel button.play');
        await shot('panel-player');
        await client.open('/help');
        await page.waitForSelector('app-help-page app-help-player');
        await page.waitForFunction(() => (document.querySelector<HTMLAudioElement>('app-help-page audio')?.duration ?? NaN) > 0);
        await shot('page');
      } finally {
        await client.close();
      }
    }
  }
} finally {
  await browser.close();
  await Promise.all([app.close(), standIn.stop()]);
}
console.log(written.join('\n'));
