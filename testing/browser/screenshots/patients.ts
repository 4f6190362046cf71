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
import type { Page } from 'playwright-core';

import { Screenshots, startScriptServers } from '../support/script-servers';
import { SUBMIT_BUTTON } from '../support/submit-button';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;

const VIEWPORTS = [
  { name: 'desktop', width: 1280, height: 800 },
  { name: 'handset', width: 390, height: 844 },
] as const;

const browser = await launchBrowser();
try {
  await controls.reset();
  const admin = sessionStorageOf(await controls.signIn('admin'));
  const doctor = sessionStorageOf(await controls.signIn('doctor'));
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = (name: string, storage: Record<string, string>, path: string, after?: (page: Page) => Promise<void>) =>
        shots.shoot(browser, {
          name: `${lang}-${viewport.name}-patients-${name}`,
          storage: { clinic_language: lang, ...storage },
          size: viewport,
          path,
          ready: 'app-patient-list table, app-patient-list app-record-card',
          after,
        });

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
    // Signed in afresh: the run outlasts the first access token.
    const statement = await servers.api((await controls.signIn('admin')).access, lang).bytes('/patients/1/statement-pdf/');
    shots.pdf(statement, `${lang}-statement`, 80);
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
