/**
 * The result report and an attached PDF: inside the (fake) desktop host they
 * reach the host's commands with the server's bytes; in a plain browser the
 * report opens in a tab.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { COMMANDS, commandsSent } from '../support/fake-bridge';
import { type Lang, api } from '../support/session';
import { type ApiOrder, DETAIL, itemCard, openOrder } from './laboratory-helpers';
import { browserForFile } from '../support/test-file';
import { nextPdfTab } from '../support/pdf-tab';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const CACHE = 'C:\\Users\\awa\\AppData\\Local\\com.korvel.desktop';

/** The demo doctor's validated order that holds an attached PDF. */
async function orderWithAttachment(): Promise<{ order: ApiOrder; item: ApiOrder['items'][number] }> {
  const page = await api<{ results: ApiOrder[] }>('doctor', 'GET', '/laboratory/orders/?status=validated&page_size=100');
  for (const order of page.results) {
    const item = order.items.find((candidate) => candidate.result?.attachment_name);
    if (item && order.doctor === 1) return { order, item };
  }
  throw new Error('no validated order with an attachment');
}

/** Presses `button` and gives the server's bytes and the commands the host received, the file write holding them. */
async function delivered(page: Page, click: () => Promise<void>, path: string): Promise<number[]> {
  const answered = page.waitForResponse((response) => response.url() === `${API_BASE}${path}`);
  await click();
  const pdf = [...(await (await answered).body())];
  assert.equal(Buffer.from(pdf.slice(0, 5)).toString(), '%PDF-');
  const calls = await commandsSent(page, 5);
  const stored = (calls[3]?.args as { paths: string[] }).paths[2]!;
  assert.match(stored, /^\d+-document\.pdf$/);
  assert.deepEqual(calls, [
    { command: COMMANDS.makeDirectory, args: { path: 'documents', options: { baseDir: 16, recursive: true } } },
    { command: COMMANDS.writeFile, args: pdf, headers: { path: encodeURIComponent(`documents/${stored}`), options: '{"baseDir":16}' } },
    { command: COMMANDS.resolveDirectory, args: { directory: 16 } },
    { command: COMMANDS.joinPaths, args: { paths: [CACHE, 'documents', stored] } },
    { command: COMMANDS.openPath, args: { path: `${CACHE}\\documents\\lab.pdf` } },
  ]);
  return pdf;
}

describe('inside the desktop host', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`the report and the attachment are written with the server's bytes and opened (${lang})`, async () => {
      const { order, item } = await orderWithAttachment();
      const bridge = { [COMMANDS.resolveDirectory]: { value: CACHE }, [COMMANDS.joinPaths]: { value: `${CACHE}\\documents\\lab.pdf` } };
      const report = await openOrder(browser, 'doctor', order.id, { lang, bridge });
      try {
        const page = report.page;
        const tabs: Page[] = [];
        report.context.on('page', (tab) => tabs.push(tab));
        await delivered(page, () => page.click(`${DETAIL} button.report`), `/laboratory/orders/${order.id}/pdf/`);
        const request = report.requests.find((candidate) => candidate.url().endsWith(`/laboratory/orders/${order.id}/pdf/`))!;
        assert.equal(request.headers()['accept-language'], lang);
        assert.equal(tabs.length, 0);
      } finally {
        await report.close();
      }

      // The attachment, from a technician who cannot print the report.
      const attachment = await openOrder(browser, 'labtech', order.id, { lang, bridge });
      try {
        const page = attachment.page;
        assert.equal(await page.locator(`${DETAIL} button.report`).count(), 0);
        const card = itemCard(page, item.test_name);
        await delivered(page, () => card.locator('button.attachment').click(), `/laboratory/orders/${order.id}/items/${item.id}/attachment/`);
      } finally {
        await attachment.close();
      }
    });
  }
});

describe('in a plain browser', () => {
  it('the report opens in a new tab with the server’s bytes', async () => {
    const { order } = await orderWithAttachment();
    await closing(openOrder(browser, 'admin', order.id, { lang: 'en' }), async (client) => {
      const page = client.page;
      const answered = page.waitForResponse((response) => response.url() === `${API_BASE}/laboratory/orders/${order.id}/pdf/`);
      const opening = nextPdfTab(client);
      await page.click(`${DETAIL} button.report`);
      const { address } = await opening;
      const pdf = [...(await (await answered).body())];
      const shown = await page.evaluate((url) => fetch(url).then(async (r) => [...new Uint8Array(await r.arrayBuffer())]), await address);
      assert.deepEqual(shown, pdf);
    });
  });
});
