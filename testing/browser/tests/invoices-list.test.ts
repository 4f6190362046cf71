/**
 * The billing page against the stand-in: search and status filter in the
 * address and the request, the due line only where something is owed on an
 * issued invoice, the CSV export without filters and the PDFs' names through
 * the desktop host, a draft cancelled before issue included.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { COMMANDS, commandsSent } from '../support/fake-bridge';
import { choose } from '../support/page';
import { type Lang, api } from '../support/session';
import { callsTo } from '../support/api-calls';
import { ListPageHarness, plain } from '../support/harnesses';
import { invoiceRow, openBilling } from './billing-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const DOWNLOADS = 'C:\\Users\\fatou\\Downloads';

const TEXT = {
  issued: { fr: 'Émise', en: 'Issued' },
  due: { fr: 'reste 25 000 F CFA', en: '25,000 F CFA due' },
  draft: { fr: 'Brouillon', en: 'Draft' },
  export: { fr: 'factures-export.csv', en: 'invoices-export.csv' },
};

describe('the invoice list', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`filters by search and status, shows what is due, exports everything and names its PDFs (${lang})`, async () => {
      // A draft cancelled before it was ever issued has no number.
      const draft = await api<{ id: number }>('admin', 'POST', '/billing/', {
        patient: 1,
        doctor: null,
        issue_date: '2026-12-02',
        lines: [{ description: 'Pansement', quantity: 1, unit_price: 2000, medication: null, sale_unit: 'unit' }],
      });
      await api('admin', 'POST', `/billing/${draft.id}/cancel/`, {});
      const client = await openBilling(browser, 'accountant', lang, {
        bridge: {
          [COMMANDS.resolveDirectory]: { value: DOWNLOADS },
          [COMMANDS.joinPaths]: { value: `${DOWNLOADS}\\${TEXT.export[lang]}` },
          [COMMANDS.saveDialog]: { value: `${DOWNLOADS}\\${TEXT.export[lang]}` },
        },
      });
      try {
        const page = client.page;
        await page.locator('app-invoice-list input[type="search"]').fill('Awa Diop');
        await page.waitForURL(/search=Awa/);
        await new ListPageHarness(page, 'app-invoice-list').settled();
        await choose(page, 'app-invoice-list .status-filter mat-select', TEXT.issued[lang]);
        await page.waitForURL(/status=issued/);
        await new ListPageHarness(page, 'app-invoice-list').settled();
        assert.deepEqual(await page.locator('app-invoice-list td.number .main').allTextContents().then((all) => all.map(plain)), ['FAC-2026-00004']);
        assert.equal(plain(await invoiceRow(page, 'FAC-2026-00004').locator('.due').textContent()), TEXT.due[lang]);
        assert.equal(callsTo(client, '/billing/').at(-1), 'GET /billing/?page=1&search=Awa%20Diop&status=issued');

        // Back to every status: no due line on the draft, the cancelled or the paid ones.
        await choose(page, 'app-invoice-list .status-filter mat-select', lang === 'fr' ? 'Tous' : 'All');
        await page.waitForURL((url) => !url.search.includes('status='));
        await new ListPageHarness(page, 'app-invoice-list').settled();
        for (const number of ['FAC-2026-00005', 'FAC-2026-00001']) {
          assert.equal(await invoiceRow(page, number).locator('.due').count(), 0, number);
        }
        const draftRow = page.locator(`app-invoice-list tr[data-id="${draft.id}"]`);
        assert.equal(plain(await draftRow.locator('td.number .main').textContent()), TEXT.draft[lang]);
        assert.equal(await draftRow.locator('.due').count(), 0);

        await page.click('app-invoice-list button.export');
        const saved = await commandsSent(page, 4);
        assert.deepEqual(saved[1], { command: COMMANDS.joinPaths, args: { paths: [DOWNLOADS, TEXT.export[lang]] } });
        assert.equal(callsTo(client, '/billing/export/').at(-1), 'GET /billing/export/', 'no filter sent');

        await invoiceRow(page, 'FAC-2026-00005').locator('button.pdf').click();
        await draftRow.locator('button.pdf').click();
        const written = (await commandsSent(page, 4 + 10)).filter((call) => call.command === COMMANDS.writeFile).slice(1);
        const names = written.map((call) => decodeURIComponent((call.headers as { path: string }).path).replace(/^documents\/\d+-/, ''));
        assert.deepEqual(names, ['FAC-2026-00005.pdf', 'document.pdf']);
      } finally {
        await client.close();
      }
    });
  }
});


