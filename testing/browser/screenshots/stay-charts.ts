/**
 * Screenshots of a stay's trend charts at several numbers of vital-sign sets
 * (18, 150, 1,000 and 5,000 unless given), in French and English, on a
 * 1280 x 800 window and a 390 x 844 handset: the charts as drawn, then with
 * the blood-pressure chart read by the keyboard. Builds nothing: run
 * "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/stay-charts.ts [folder] [18,150,1000,5000]
 *     SEED_VITALS=150 npx tsx testing/browser/screenshots/stay-charts.ts [folder]   # that number alone
 *
 * The stand-in gives the stay its sets when it starts (SEED_VITALS), so each
 * number runs in a process of its own. Writes PNG files named after the
 * number to the folder given, else to testing/browser/screenshots/out/
 * (git-ignored).
 */
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import type { Page } from 'playwright-core';

import { Screenshots, outputFolder, startScriptServers } from '../support/script-servers';

const VIEWPORTS = [
  { name: 'desktop', width: 1280, height: 800 },
  { name: 'handset', width: 390, height: 844 },
] as const;

if (!process.env.SEED_VITALS) {
  const folder = outputFolder();
  for (const count of (process.argv[3] ?? '18,150,1000,5000').split(',')) {
    const run = spawnSync(process.execPath, [...process.execArgv, fileURLToPath(import.meta.url), folder], {
      env: { ...process.env, SEED_VITALS: count },
      stdio: 'inherit',
    });
    if (run.status !== 0) process.exit(run.status ?? 1);
  }
  process.exit(0);
}

const count = process.env.SEED_VITALS;
const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;
const { api } = await import('../support/session');
const { stayWithMostVitals } = await import('../bench/long-records');

/**
 * The charts' block whole, between the frame's header and, on a handset,
 * its bottom tabs: the window is made as tall as that takes (its width,
 * which sets the charts', is kept).
 */
async function takeCharts(page: Page, name: string): Promise<void> {
  const { top, height, tabs } = await page.evaluate(() => {
    const header = document.querySelector('header.header')!.getBoundingClientRect();
    const scroller = document.querySelector('mat-sidenav-content')!;
    scroller.scrollTop += document.querySelector('app-vital-trends')!.getBoundingClientRect().top - header.bottom - 8;
    const block = document.querySelector('app-vital-trends')!.getBoundingClientRect();
    return { top: block.top, height: block.height, tabs: document.querySelector('app-bottom-nav')?.getBoundingClientRect().height ?? 0 };
  });
  const size = page.viewportSize()!;
  const needed = Math.ceil(top + height + tabs);
  if (needed > size.height) await page.setViewportSize({ width: size.width, height: needed });
  const box = (await page.locator('app-vital-trends').boundingBox())!;
  const file = join(shots.folder, `${name}.png`);
  await page.screenshot({ path: file, clip: box });
  shots.written.push(file);
}

const browser = await launchBrowser();
try {
  await controls.reset();
  const { id: stay, vitals } = await stayWithMostVitals(api);
  if (String(vitals) !== count) throw new Error(`the stay has ${vitals} sets of vital signs, not ${count}`);
  const session = sessionStorageOf(await controls.signIn('doctor'));
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const name = `${lang}-${viewport.name}-stay-charts-${count}`;
      await shots.visit(browser, { storage: { clinic_language: lang, ...session }, size: viewport, path: `/hospitalization/stays/${stay}`, timeout: 90_000 }, async (page) => {
        const trends = page.locator('app-vital-trends');
        await page.waitForFunction(() => {
          const charts = document.querySelectorAll('app-vital-trends app-line-chart');
          return charts.length > 0 && Array.from(charts).every((chart) => chart.querySelector('path.line'));
        });
        await takeCharts(page, name);
        const pressure = trends.locator('.trend-bloodPressure svg[role="img"]');
        await pressure.focus();
        await page.keyboard.press('ArrowLeft');
        await trends.locator('.trend-bloodPressure .tooltip').waitFor();
        await takeCharts(page, `${name}-read`);
      });
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
