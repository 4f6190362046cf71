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
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import type { Page } from 'playwright-core';

import { VIEWPORTS, outputFolder, startScriptServers } from '../support/script-servers';

const outDir = outputFolder();
const servers = await startScriptServers();
const { launchBrowser, openClient, sessionStorageOf } = servers.client;
const { controls } = servers;

interface Stay {
  id: number;
  status: string;
}

const browser = await launchBrowser();
const written: string[] = [];
try {
  await controls.reset();
  const admin = await controls.signIn('admin');
  const sessions = {
    admin: sessionStorageOf(admin),
    nurse: sessionStorageOf(await controls.signIn('nurse')),
    doctor: sessionStorageOf(await controls.signIn('doctor')),
    accountant: sessionStorageOf(await controls.signIn('accountant')),
  };
  const read = async <T>(path: string, lang = 'fr'): Promise<T> => {
    const response = await fetch(`${servers.standIn.url}/api/v1${path}`, {
      headers: { authorization: `Bearer ${admin.access}`, 'accept-language': lang },
    });
    return (await response.json()) as T;
  };
  const admitted = (await read<{ results: Stay[] }>('/hospitalization/admissions/?status=admitted&page_size=100')).results;
  const withVitals = await Promise.all(
    admitted.map(async (stay) => ({ stay, count: (await read<unknown[]>(`/hospitalization/admissions/${stay.id}/vitals/`)).length })),
  );
  const charted = withVitals.sort((a, b) => b.count - a.count)[0].stay;
  const discharged = (await read<{ results: Stay[] }>('/hospitalization/admissions/?status=discharged')).results[0];

  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = async (name: string, account: keyof typeof sessions, path: string, ready: string, after?: (page: Page) => Promise<void>) => {
        const client = await openClient(browser, { storage: { clinic_language: lang, ...sessions[account] } });
        try {
          await client.page.setViewportSize({ width: viewport.width, height: viewport.height });
          client.page.setDefaultTimeout(90_000);
          await client.open(path);
          await client.page.waitForSelector(ready);
          await after?.(client.page);
          await client.page.waitForTimeout(500);
          const file = join(outDir, `${lang}-${viewport.name}-hospitalization-${name}.png`);
          await client.page.screenshot({ path: file });
          written.push(file);
        } finally {
          await client.close();
        }
      };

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
    const response = await fetch(`${servers.standIn.url}/api/v1/hospitalization/admissions/${discharged.id}/pdf/`, {
      headers: { authorization: `Bearer ${admin.access}`, 'accept-language': lang },
    });
    const pdf = join(outDir, `${lang}-hospitalization-summary.pdf`);
    writeFileSync(pdf, Buffer.from(await response.arrayBuffer()));
    execFileSync('pdftoppm', ['-png', '-r', '60', pdf, join(outDir, `${lang}-hospitalization-summary`)]);
    written.push(`${join(outDir, `${lang}-hospitalization-summary`)}-1.png`);
  }
} finally {
  await browser.close();
  await servers.close();
}
console.log(written.join('\n'));
