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
import type { Page } from 'playwright-core';

import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;

async function openPanel(page: Page): Promise<void> {
  await page.click('app-shell .help-button');
  await page.waitForSelector('app-help-panel .help-capsule');
  // The sheet's opening animation.
  await page.waitForTimeout(400);
}

const browser = await launchBrowser();
try {
  await controls.reset();
  const session = sessionStorageOf(await controls.signIn('secretary'));
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const storage = { clinic_language: lang, ...session, 'korvel.help.listened': '["connexion"]' };
      await shots.visit(browser, { storage, size: viewport, path: '/patients', timeout: 90_000 }, async (page, client) => {
        const shot = (name: string) => shots.take(page, `${lang}-${viewport.name}-help-${name}`);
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
      });
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
