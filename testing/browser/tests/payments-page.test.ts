/**
 * The payments page against the stand-in: the filters in the list, the
 * export and the cash summary alike, never with the page; the summary's
 * period line and today's note; a refund asked with the amount as sent,
 * which moves the list and the summary.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { closing } from '../support/client';
import { COMMANDS, commandsSent } from '../support/fake-bridge';
import { shownText } from '../support/page';
import { type Lang, api } from '../support/session';
import { callsTo } from '../support/api-calls';
import { ListPageHarness, plain } from '../support/harnesses';
import { openPayments } from './billing-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const DOWNLOADS = 'C:\\Users\\aissatou\\Downloads';

/** The clinic's day, as the stand-in counts it. */
async function today(): Promise<string> {
  return (await api<{ date_from: string }>('admin', 'GET', '/payments/summary/')).date_from;
}

/** A day as the page's medium dates show it. */
function medium(day: string, lang: Lang): string {
  const [year, month, date] = day.split('-').map(Number);
  return new Intl.DateTimeFormat(lang === 'fr' ? 'fr' : 'en-US', { dateStyle: 'medium' }).format(new Date(year!, month! - 1, date!));
}

async function summary(page: Page): Promise<{ title: string; period: string; total: string; count: string; methods: string[] }> {
  const card = page.locator('app-cash-summary');
  await card.locator('.total').waitFor();
  return {
    title: plain(await card.locator('.title').textContent()),
    period: plain(await card.locator('.period').textContent()),
    total: plain(await card.locator('.total').textContent()),
    count: plain(await card.locator('.count').textContent()),
    methods: (await card.locator('.methods li').evaluateAll((rows) => rows.map((row) => Array.from(row.children, (part) => part.textContent).join(' ')))).map(plain),
  };
}

const TEXT = {
  fr: {
    collected: 'Total encaissé',
    refunded: 'Total remboursé',
    today: "Aujourd'hui",
    hint: 'Sans période choisie, le total porte sur la journée en cours.',
    total: '33 650 F CFA',
    count: 'Paiements : 3',
    methods: ['Espèces (1) 15 650 F CFA', 'Mobile money (1) 10 000 F CFA', 'Carte (1) 8 000 F CFA'],
    onDay: (day: string) => `Le ${day}`,
    between: (from: string, to: string) => `Du ${from} au ${to}`,
    until: (to: string) => `Jusqu'au ${to}`,
    export: 'paiements-export.csv',
  },
  en: {
    collected: 'Total collected',
    refunded: 'Total refunded',
    today: 'Today',
    hint: 'With no period selected, the total covers the current day.',
    total: '33,650 F CFA',
    count: 'Payments: 3',
    methods: ['Cash (1) 15,650 F CFA', 'Mobile money (1) 10,000 F CFA', 'Card (1) 8,000 F CFA'],
    onDay: (day: string) => `On ${day}`,
    between: (from: string, to: string) => `From ${from} to ${to}`,
    until: (to: string) => `Until ${to}`,
    export: 'payments-export.csv',
  },
};

describe('the payments page', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`gives the list, the export and the summary the same filters, and words the period (${lang})`, async () => {
      const day = await today();
      const text = TEXT[lang];
      const client = await openPayments(browser, 'admin', lang, '/payments', {
        bridge: {
          [COMMANDS.resolveDirectory]: { value: DOWNLOADS },
          [COMMANDS.joinPaths]: { value: `${DOWNLOADS}\\${text.export}` },
          [COMMANDS.saveDialog]: { value: `${DOWNLOADS}\\${text.export}` },
        },
      });
      try {
        const page = client.page;
        assert.deepEqual(await summary(page), { title: text.collected, period: text.today, total: text.total, count: text.count, methods: text.methods });
        assert.equal(plain(await page.locator('.today-hint').textContent()), text.hint);
        assert.equal(callsTo(client, '/payments/summary/').at(-1), 'GET /payments/summary/');

        await client.open(`/payments?status=validated&method=card&dateFrom=${day}&dateTo=${day}&page=1`);
        await new ListPageHarness(page, 'app-payment-list').settled();
        const filters = `status=validated&method=card&date_from=${day}&date_to=${day}`;
        assert.equal((await summary(page)).period, text.onDay(medium(day, lang)));
        assert.equal(await page.locator('.today-hint').count(), 0);
        await page.click('app-payment-list button.export');
        await commandsSent(page, 4);
        const list = callsTo(client, '/payments/?');
        assert.equal(list.at(-1), `GET /payments/?page=1&${filters}`);
        assert.equal(callsTo(client, '/payments/summary/').at(-1), `GET /payments/summary/?${filters}`);
        assert.equal(callsTo(client, '/payments/export/').at(-1), `GET /payments/export/?${filters}`);
        const exported = await commandsSent(page, 4);
        assert.deepEqual(exported[1], { command: COMMANDS.joinPaths, args: { paths: [DOWNLOADS, text.export] } });

        await client.open(`/payments?dateFrom=2026-01-01&dateTo=${day}`);
        await new ListPageHarness(page, 'app-payment-list').settled();
        assert.equal((await summary(page)).period, text.between(medium('2026-01-01', lang), medium(day, lang)));
        await client.open(`/payments?dateTo=${day}&status=refunded`);
        await new ListPageHarness(page, 'app-payment-list').settled();
        const refunded = await summary(page);
        assert.deepEqual([refunded.title, refunded.period], [text.refunded, text.until(medium(day, lang))]);
      } finally {
        await client.close();
      }
    });
  }

  it('a From that is no day leaves the list and the summary on the last period (fr)', async () => {
    await closing(openPayments(browser, 'admin', 'fr', '/payments?dateFrom=2026-01-01'), async (client) => {
      const page = client.page;
      assert.equal((await summary(page)).period, `Depuis le ${medium('2026-01-01', 'fr')}`);
      const summaries = callsTo(client, '/payments/summary/');
      const lists = callsTo(client, '/payments/?');

      const from = page.locator('app-payment-list .date-from input');
      await from.fill('31/02/2026');
      await from.press('Enter');
      await page.locator('app-payment-list .date-from mat-error').waitFor();
      assert.equal(plain(await page.locator('app-payment-list .shown-period').textContent()), 'Liste affichée : depuis le 01/01/2026');
      assert.equal(client.path(), '/payments?dateFrom=2026-01-01');
      assert.equal((await summary(page)).period, `Depuis le ${medium('2026-01-01', 'fr')}`);
      assert.equal(await page.locator('.today-hint').count(), 0);
      assert.deepEqual([callsTo(client, '/payments/summary/'), callsTo(client, '/payments/?')], [summaries, lists]);
    });
  });

  it('refunds a payment after asking with its amount as sent, then reloads the list and the summary', async () => {
    await closing(openPayments(browser, 'admin', 'fr'), async (client) => {
      const page = client.page;
      const card = page.locator('app-payment-list tr.mat-mdc-row').filter({ has: page.locator('td.invoice', { hasText: 'FAC-2026-00016' }) });
      await card.locator('button.refund').click();
      assert.equal(plain(await page.locator('app-confirm-dialog p').textContent()), 'Rembourser le paiement de 8000.00 sur la facture FAC-2026-00016 ?');
      await page.locator('app-confirm-dialog button.no').click();
      await page.locator('app-confirm-dialog').waitFor({ state: 'detached' });
      assert.equal(callsTo(client, '/payments/').filter((call) => call.startsWith('POST')).length, 0);

      await card.locator('button.refund').click();
      await page.locator('app-confirm-dialog button.yes').click();
      await card.locator('app-status-chip', { hasText: 'Remboursé' }).waitFor();
      await page.locator('app-cash-summary .total', { hasText: '25' }).waitFor();
      assert.equal(plain(await shownText(page.locator('app-cash-summary .total'))), '25 650 F CFA');
      assert.equal(await card.locator('button.refund').count(), 0);
    });
  });
});
