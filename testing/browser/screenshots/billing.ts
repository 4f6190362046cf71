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
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import type { Locator, Page } from 'playwright-core';

import { VIEWPORTS, outputFolder, startScriptServers } from '../support/script-servers';

const outDir = outputFolder();
const servers = await startScriptServers();
const { launchBrowser, openClient, sessionStorageOf } = servers.client;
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
const written: string[] = [];
try {
  await controls.reset();
  const sessions = {
    admin: sessionStorageOf(await controls.signIn('admin')),
    accountant: sessionStorageOf(await controls.signIn('accountant')),
    doctor: sessionStorageOf(await controls.signIn('doctor')),
  };
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = async (name: string, account: keyof typeof sessions, path: string, after?: (page: Page) => Promise<void>) => {
        const client = await openClient(browser, { storage: { clinic_language: lang, ...sessions[account] } });
        try {
          await client.page.setViewportSize({ width: viewport.width, height: viewport.height });
          await client.open(path);
          // A loaded machine may take its time.
          client.page.setDefaultTimeout(90_000);
          await client.page.waitForSelector(':is(app-invoice-list, app-payment-list) :is(table, app-record-card, app-list-empty-state)');
          await after?.(client.page);
          // Let dialog and ripple animations end.
          await client.page.waitForTimeout(500);
          const file = join(outDir, `${lang}-${viewport.name}-billing-${name}.png`);
          await client.page.screenshot({ path: file });
          written.push(file);
        } finally {
          await client.close();
        }
      };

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
    for (const [name, path] of Object.entries(documents)) {
      const response = await fetch(`${servers.standIn.url}/api/v1${path}`, {
        headers: { authorization: `Bearer ${sessions.admin['clinic_access_token']}`, 'accept-language': lang },
      });
      const pdf = join(outDir, `${lang}-billing-${name}.pdf`);
      writeFileSync(pdf, Buffer.from(await response.arrayBuffer()));
      execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', pdf, join(outDir, `${lang}-billing-${name}`)]);
      written.push(`${join(outDir, `${lang}-billing-${name}`)}-1.png`);
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
console.log(written.join('\n'));
