/**
 * Screenshots of the patient pages in French and English: the list on a
 * 1280 x 800 window and a 390 x 844 handset, the patient form (empty with its
 * rule messages, editing a patient with a portal e-mail conflict, a patient
 * that cannot be read, and saving with its busy button), the
 * emergency-access dialog and the deactivation question; and the account
 * statement PDF rendered to PNG with pdftoppm. Builds nothing: run
 * "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/patients.ts [folder]
 *
 * Writes PNG files to testing/browser/screenshots/out/ (git-ignored) unless a folder is given.
 */
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import type { Page } from 'playwright-core';

import { ROOT, outputFolder, startScriptServers } from '../support/script-servers';
import { SUBMIT_BUTTON } from '../support/submit-button';

const outDir = outputFolder();
const servers = await startScriptServers();
const { launchBrowser, openClient, sessionStorageOf } = servers.client;
const { controls } = servers;

const VIEWPORTS = [
  { name: 'desktop', width: 1280, height: 800 },
  { name: 'handset', width: 390, height: 844 },
] as const;

const browser = await launchBrowser();
const written: string[] = [];
try {
  await controls.reset();
  const admin = sessionStorageOf(await controls.signIn('admin'));
  const doctor = sessionStorageOf(await controls.signIn('doctor'));
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = async (name: string, storage: Record<string, string>, path: string, after?: (page: Page) => Promise<void>) => {
        const client = await openClient(browser, { storage: { clinic_language: lang, ...storage } });
        try {
          await client.page.setViewportSize({ width: viewport.width, height: viewport.height });
          await client.open(path);
          await client.page.waitForSelector('app-patient-list table, app-patient-list app-record-card');
          await after?.(client.page);
          // Let dialog and ripple animations end.
          await client.page.waitForTimeout(500);
          const file = join(outDir, `${lang}-${viewport.name}-patients-${name}.png`);
          await client.page.screenshot({ path: file });
          written.push(file);
        } finally {
          await client.close();
        }
      };

      await shot('list', admin, '/patients');
      await shot('list-page-2', admin, '/patients?page=2');
      await shot('form-new', admin, '/patients', async (page) => {
        await page.click('button.new');
        await page.waitForSelector('app-patient-form');
        await page.click(`app-patient-form ${SUBMIT_BUTTON}`);
      });
      await shot('form-edit-conflict', admin, '/patients?search=fall', async (page) => {
        await page.click('button.edit');
        await page.waitForSelector('app-patient-form .conflict');
      });
      await shot('form-load-failure', admin, '/patients?search=fall', async (page) => {
        await page.route(/\/api\/v1\/patients\/\d+\/$/, (route) => route.abort('connectionrefused'));
        await page.click('button.edit');
        await page.waitForSelector('app-patient-form app-load-failure');
      });
      await shot('form-saving', admin, '/patients?search=awa%20diop', async (page) => {
        // The save never answers: the button stays busy.
        await page.route(/\/api\/v1\/patients\/\d+\/$/, (route) => (route.request().method() === 'PUT' ? undefined : route.fallback()));
        await page.click('button.edit');
        await page.click(`app-patient-form ${SUBMIT_BUTTON}`);
        await page.waitForSelector('app-patient-form app-submit-button mat-spinner');
      });
      await shot('deactivate', admin, '/patients', async (page) => {
        await page.click('button.deactivate');
        await page.waitForSelector('app-confirm-dialog');
      });
      await shot('emergency', doctor, '/patients', async (page) => {
        await page.click('button.emergency');
        await page.waitForSelector('app-emergency-access-dialog');
        await page.fill('app-emergency-access-dialog input', 'PAT-2025-00003');
        await page.fill('app-emergency-access-dialog textarea', 'Malaise');
        await page.click(`app-emergency-access-dialog ${SUBMIT_BUTTON}`);
      });
    }

    // The statement as the server sends it, rendered page by page.
    const response = await fetch(`${servers.standIn.url}/api/v1/patients/1/statement-pdf/`, {
      headers: { authorization: `Bearer ${JSON.parse(JSON.stringify(admin)).clinic_access_token}`, 'accept-language': lang },
    });
    const pdf = join(outDir, `${lang}-statement.pdf`);
    writeFileSync(pdf, Buffer.from(await response.arrayBuffer()));
    execFileSync('pdftoppm', ['-png', '-r', '80', pdf, join(outDir, `${lang}-statement`)]);
    written.push(`${join(outDir, `${lang}-statement`)}-1.png`);
  }
} finally {
  await browser.close();
  await servers.close();
}
console.log(written.map((file) => (file.startsWith(ROOT) ? file.slice(ROOT.length + 1) : file)).join('\n'));
