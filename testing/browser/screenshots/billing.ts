/**
 * Screenshots of billing in French and English, on a 1440 x 900 window and a
 * 390 x 844 handset: the invoice list, the invoice dialog (new with its
 * estimate, partly paid with its payments and entry, paid, read-only for a
 * doctor) and the payments page with its cash summary; and the PDFs of an
 * invoice (partly paid, cancelled, draft) and of a receipt rendered to PNG
 * with pdftoppm. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/billing.ts [output folder]
 *
 * Writes PNG files to the folder given, else to
 * testing/browser/screenshots/out/ (git-ignored).
 */
import type { Locator, Page } from 'playwright-core';

import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;

/** The table row, or on a handset the card, of an invoice. */
function rowOf(page: Page, number: string): Locator {
  return page.locator('app-invoice-list tr.mat-mdc-row, app-invoice-list app-record-card').filter({ hasText: number }).first();
}

/** Opens an invoice from its row and waits for its form and its payments. */
async function openInvoice(page: Page, number: string): Promise<void> {
  await rowOf(page, number).locator('button.open').click();
  await page.waitForSelector('app-invoice-form app-invoice-payments');
  await page.waitForSelector('app-invoice-form app-invoice-payments :is(table, app-empty-state)');
}

const browser = await launchBrowser();
try {
  await controls.reset();
  const sessions = {
    admin: sessionStorageOf(await controls.signIn('admin')),
    accountant: sessionStorageOf(await controls.signIn('accountant')),
    doctor: sessionStorageOf(await controls.signIn('doctor')),
  };
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = (name: string, account: keyof typeof sessions, path: string, after?: (page: Page) => Promise<void>) =>
        shots.shoot(browser, {
          name: `${lang}-${viewport.name}-billing-${name}`,
          storage: { clinic_language: lang, ...sessions[account] },
          size: viewport,
          path,
          // A loaded machine may take its time.
          timeout: 90_000,
          ready: ':is(app-invoice-list, app-payment-list) :is(table, app-record-card, app-list-empty-state)',
          after,
        });

      await shot('list', 'accountant', '/billing');
      await shot('dialog-new', 'accountant', '/billing', async (page) => {
        await page.click('app-invoice-list button.new');
        await page.waitForSelector('app-invoice-form app-patient-picker');
        await page.locator('app-invoice-form app-patient-picker input').fill('Awa Diop');
        await page.locator('mat-option', { hasText: 'Awa Diop' }).first().click();
        await page.locator('app-invoice-form .line .description input').fill('Consultation de suivi');
        await page.locator('app-invoice-form .line .unit-price input').fill('10000');
      });
      await shot('dialog-issued-payments', 'admin', '/billing?search=FAC-2026-00003', (page) => openInvoice(page, 'FAC-2026-00003'));
      await shot('dialog-issued-payments-scrolled', 'admin', '/billing?search=FAC-2026-00003', async (page) => {
        await openInvoice(page, 'FAC-2026-00003');
        await page.locator('app-invoice-form app-invoice-payments').scrollIntoViewIfNeeded();
      });
      await shot('dialog-paid', 'admin', '/billing?search=FAC-2026-00002', (page) => openInvoice(page, 'FAC-2026-00002'));
      await shot('dialog-read-only', 'doctor', '/billing?search=FAC-2026-00004', (page) => openInvoice(page, 'FAC-2026-00004'));
      await shot('payments', 'admin', '/payments', async (page) => {
        await page.waitForSelector('app-cash-summary .total');
      });
    }
    // The documents the server writes, as a viewer shows their first page.
    const documents = { 'invoice-partly-paid': '/billing/3/pdf/', 'invoice-cancelled': '/billing/5/pdf/', 'invoice-draft': '/billing/6/pdf/', receipt: '/payments/1/pdf/' };
    // Signed in afresh: the run outlasts the first access token.
    const api = servers.api((await controls.signIn('admin')).access, lang);
    for (const [name, path] of Object.entries(documents)) shots.pdf(await api.bytes(path), `${lang}-billing-${name}`, 80, 'first');
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
