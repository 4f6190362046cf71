/**
 * Screenshots of the pharmacy page in French and English, on a 1440 x 900
 * window and a 390 x 844 handset: the list, the medication dialog (empty
 * with its rule messages, with packs, locked packaging, archived), the batch
 * receipt (typed, and opened from a scanned box), the split, and the scan
 * dialog without a camera. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/pharmacy.ts [output folder]
 *
 * Writes PNG files to the folder given, else to
 * testing/browser/screenshots/out/ (git-ignored).
 */
import type { Locator, Page } from 'playwright-core';

import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';
import { SUBMIT_BUTTON } from '../support/submit-button';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;

/** Types a code into the scan dialog and confirms it, as a hand-held reader does. */
async function typeCode(page: Page, code: string): Promise<void> {
  const input = page.locator('app-barcode-scan-dialog input');
  await input.fill(code);
  await input.press('Enter');
}

/** The table row, or on a handset the card, of a medication. */
function rowOf(page: Page, name: string): Locator {
  return page.locator('app-medication-list tr.mat-mdc-row, app-medication-list app-record-card').filter({ hasText: name }).first();
}

const browser = await launchBrowser();
try {
  await controls.reset();
  const pharmacist = sessionStorageOf(await controls.signIn('pharmacist'));
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = (name: string, after?: (page: Page) => Promise<void>) =>
        shots.shoot(browser, {
          name: `${lang}-${viewport.name}-pharmacy-${name}`,
          storage: { clinic_language: lang, ...pharmacist },
          size: viewport,
          path: '/pharmacy',
          ready: 'app-medication-list table, app-medication-list app-record-card',
          after,
        });

      await shot('list');
      await shot('list-scrolled', async (page) => {
        await page.locator('mat-paginator').scrollIntoViewIfNeeded();
      });
      await shot('form-new-rules', async (page) => {
        await page.click('app-medication-list button.new');
        await page.waitForSelector('app-medication-form');
        await page.locator('app-medication-form input').nth(1).fill('12345');
        await page.locator('app-medication-form input[inputmode="decimal"]').nth(1).fill('20');
        await page.click(`app-medication-form ${SUBMIT_BUTTON}`);
      });
      await shot('form-edit-packs', async (page) => {
        await rowOf(page, 'Paracétamol 500 mg').locator('button.edit').click();
        await page.waitForSelector('app-medication-form app-unit-fields');
      });
      await shot('form-edit-locked', async (page) => {
        await rowOf(page, 'Ibuprofène 400 mg').locator('button.edit').click();
        await page.waitForSelector('app-medication-form .locked-hint');
      });
      await shot('form-archived', async (page) => {
        await page.click('app-medication-list button.scan-search');
        await typeCode(page, '6150004000125');
        await page.waitForSelector('app-medication-form .read-only');
      });
      await shot('batch', async (page) => {
        await rowOf(page, 'Paracétamol 500 mg').locator('button.receive').click();
        await page.waitForSelector('app-stock-batch-form');
        await page.locator('app-stock-batch-form input[inputmode="decimal"]').first().fill('12');
      });
      await shot('batch-scanned', async (page) => {
        await page.click('app-medication-list button.scan-receive');
        await typeCode(page, '\u001d0103400930000120\u001d17280131\u001d10PA2611');
        await page.waitForSelector('app-stock-batch-form .scan-message');
      });
      await shot('batch-rules', async (page) => {
        await rowOf(page, 'Ceftriaxone 1 g injectable').locator('button.receive').click();
        await page.waitForSelector('app-stock-batch-form');
        await page.click(`app-stock-batch-form ${SUBMIT_BUTTON}`);
      });
      await shot('split', async (page) => {
        await rowOf(page, 'Ibuprofène 400 mg').locator('button.split').click();
        await page.waitForSelector('app-split-packs-dialog');
        await page.locator('app-split-packs-dialog input').first().fill('20');
        await page.locator('app-split-packs-dialog input').nth(1).fill('comprimé');
      });
      await shot('scan-dialog', async (page) => {
        await page.click('app-medication-list button.scan-search');
        await page.waitForSelector('app-barcode-scan-dialog .problem');
      });
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
