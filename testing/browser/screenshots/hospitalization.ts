/**
 * Screenshots of the hospital pages in French and English, on a 1440 x 900
 * window and a 390 x 844 handset: the bed board, the stay list, a stay with
 * its patient file, trend charts (one read by the keyboard), vital signs and
 * notes, and the ward set-up; and a discharged stay's summary PDF rendered to
 * PNG with pdftoppm. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/hospitalization.ts [output folder]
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

interface Stay {
  id: number;
  status: string;
}

const browser = await launchBrowser();
try {
  await controls.reset();
  const admin = await controls.signIn('admin');
  const sessions = {
    admin: sessionStorageOf(admin),
    nurse: sessionStorageOf(await controls.signIn('nurse')),
    doctor: sessionStorageOf(await controls.signIn('doctor')),
    accountant: sessionStorageOf(await controls.signIn('accountant')),
  };
  const read = <T>(path: string): Promise<T> => servers.api(admin.access, 'fr').json<T>('GET', path);
  const admitted = (await read<{ results: Stay[] }>('/hospitalization/admissions/?status=admitted&page_size=100')).results;
  const withVitals = await Promise.all(
    admitted.map(async (stay) => ({ stay, count: (await read<unknown[]>(`/hospitalization/admissions/${stay.id}/vitals/`)).length })),
  );
  const charted = withVitals.sort((a, b) => b.count - a.count)[0].stay;
  const discharged = (await read<{ results: Stay[] }>('/hospitalization/admissions/?status=discharged')).results[0];

  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = (name: string, account: keyof typeof sessions, path: string, ready: string, after?: (page: Page) => Promise<void>) =>
        shots.shoot(browser, { name: `${lang}-${viewport.name}-hospitalization-${name}`, storage: { clinic_language: lang, ...sessions[account] }, size: viewport, path, timeout: 90_000, ready, after });

      await shot('board', 'nurse', '/hospitalization', 'app-ward-board .room');
      await shot('stays', 'accountant', '/hospitalization/stays', 'app-stay-list :is(table, app-record-card)');
      await shot('stay', 'doctor', `/hospitalization/stays/${charted.id}`, 'app-stay-detail .info-grid');
      await shot('stay-charts', 'doctor', `/hospitalization/stays/${charted.id}`, 'app-vital-trends svg', async (page) => {
        const svg = page.locator('app-vital-trends .trend-bloodPressure svg[role="img"]');
        await svg.scrollIntoViewIfNeeded();
        await svg.focus();
        await page.keyboard.press('ArrowLeft');
      });
      await shot('stay-notes', 'nurse', `/hospitalization/stays/${charted.id}`, 'app-stay-detail section.notes', async (page) => {
        await page.locator('app-stay-detail section.notes').scrollIntoViewIfNeeded();
      });
      await shot('setup', 'admin', '/wards', 'app-ward-setup .room-types li');
      await shot('setup-beds', 'admin', '/wards', 'app-ward-setup .room-types li', async (page) => {
        // On a narrow window the tab may sit beyond the header's scrolled part.
        await page.locator('.mat-mdc-tab').nth(2).dispatchEvent('click');
        await page.waitForSelector('app-ward-setup .beds li');
      });
      await shot('admission-form', 'doctor', '/hospitalization', 'app-ward-board .room', async (page) => {
        await page.click('app-ward-board button.new-admission');
        await page.waitForSelector('app-admission-form .department');
      });
      await shot('vitals-dialog', 'nurse', `/hospitalization/stays/${charted.id}`, 'app-stay-detail section.vitals', async (page) => {
        await page.click('app-stay-detail button.record-vitals');
        await page.waitForSelector('app-vital-sign-dialog input');
      });
    }
    const summary = await servers.api(admin.access, lang).bytes(`/hospitalization/admissions/${discharged.id}/pdf/`);
    shots.pdf(summary, `${lang}-hospitalization-summary`, 60);
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
