/**
 * How fast billing answers with 20,000 invoices and 200 medications in the
 * stand-in, in headless Chromium: the invoice search from the last keystroke
 * to its rows painted (the search's 300 ms wait included) and a page turned;
 * the payments page over a year, its list and its cash summary; and an
 * invoice of 60 lines: its dialog from the click on the open button to its
 * first screen of lines painted and to its last line drawn, for a user who
 * may change it (fields) and for one who only reads it (text); a key typed
 * in its line 60 to the frame that shows it; and in a new invoice, "Add a
 * line" to the 60th line painted and a quantity typed in line 60, from its
 * keydown, to its new estimate painted. Prints the median of several runs, with the fastest and the
 * slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/invoices.ts [runs] [parts]
 *
 * `parts`, comma-separated, picks among "list", "payments" and "dialog"
 * (all three by default); the dialog alone needs no 20,000 invoices.
 */
import type { Page } from 'playwright-core';

import { startScriptServers } from '../support/script-servers';
import { invoiceOfLines } from './long-records';
import { benchmark, everyItemDrawn, firstScreenDrawn, paintedRows, paintedWhen, summary, typedKeys, untilPainted } from './measure';

const RUNS = Number(process.argv[2] ?? 7);
const PARTS = new Set((process.argv[3] ?? 'list,payments,dialog').split(','));
const INVOICES = 20_000;
const MEDICATIONS = 200;
const LINES = 60;

if (PARTS.has('list') || PARTS.has('payments')) process.env.SEED_INVOICES = String(INVOICES);
process.env.SEED_MEDICATIONS = String(MEDICATIONS);
const servers = await startScriptServers();
const { openClient, sessionStorageOf } = servers.client;
const { controls } = servers;
const { api } = await import('../support/session');

const INVOICE_LIST = 'app-invoice-list';
const PAYMENT_LIST = 'app-payment-list';
const DIALOG = 'app-invoice-form';

const FIRST_SCREEN_DRAWN = firstScreenDrawn(DIALOG, '.line', 'mat-dialog-content');
/**
 * Notes when the page receives the next click, in its own clock: an opening
 * is timed from the click the user makes, not from before the driver's
 * checks that the button is visible and still, which take frames of their own.
 */
const SINCE_CLICK = "document.addEventListener('click', (event) => (window.clickedAt = event.timeStamp), { once: true, capture: true })";
const EVERY_LINE_DRAWN = everyItemDrawn(DIALOG, '.line');

async function signedIn(username = 'admin'): Promise<Record<string, string>> {
  return { clinic_language: 'fr', ...sessionStorageOf(await controls.signIn(username)) };
}

/** The range the paginator of `list` shows, "1 – 20 sur 20014". */
async function range(page: Page, list: string): Promise<string> {
  return ((await page.locator(`${list} .mat-mdc-paginator-range-label`).textContent()) ?? '').trim();
}

/** Types `text` into the search box and gives the time from the last keystroke to the rows of its answer painted. */
async function timedSearch(page: Page, text: string): Promise<number> {
  const box = page.locator(`${INVOICE_LIST} input[type="search"]`);
  await box.fill(text.slice(0, -1));
  const query = `search=${encodeURIComponent(text)}`;
  const answered = page.waitForResponse((response) => response.url().includes('/billing/?') && response.url().includes(query));
  const typed = await page.evaluate(() => performance.now());
  await box.press(text.at(-1)!);
  await answered;
  const shown = await paintedRows(page, INVOICE_LIST, 'td.patient', 'return location.search.includes(arg)', query);
  return shown - typed;
}

async function turnPage(page: Page): Promise<number> {
  const before = await range(page, INVOICE_LIST);
  const clicked = await page.evaluate(() => performance.now());
  await page.click(`${INVOICE_LIST} .mat-mdc-paginator-navigation-next`);
  const shown = await paintedRows(
    page,
    INVOICE_LIST,
    'td.patient',
    "return document.querySelector('app-invoice-list .mat-mdc-paginator-range-label').textContent.trim() !== arg",
    before,
  );
  return shown - clicked;
}

await benchmark(servers, async (browser) => {
  const long = await invoiceOfLines(api, LINES);

  const client = await openClient(browser, { storage: await signedIn() });
  const page = client.page;
  await page.setViewportSize({ width: 1440, height: 900 });
  await client.open('/billing');
  await paintedRows(page, INVOICE_LIST, 'td.patient', 'return true', null);
  const figures: string[] = [`${await range(page, INVOICE_LIST)} invoices and ${MEDICATIONS} medications in the stand-in`];

  if (PARTS.has('list')) {
    const searches: number[] = [];
    // Each ends in a key the keyboard has: the last one is pressed, the rest filled.
    const SEARCHES = ['Diop', 'Ndiaye', 'FAC-2025', 'Sow', 'Ba', 'Fall', 'Camara', 'Sarr', 'Diallo'];
    for (let run = 0; run < RUNS; run++) {
      searches.push(await timedSearch(page, SEARCHES[run % SEARCHES.length]!));
    }
    await client.open('/billing');
    await paintedRows(page, INVOICE_LIST, 'td.patient', 'return true', null);
    const turns: number[] = [];
    for (let run = 0; run < RUNS; run++) turns.push(await turnPage(page));
    figures.push(summary('invoice search, last keystroke to rows painted', searches), summary('invoice list, page turned to rows painted', turns));
  }

  if (PARTS.has('dialog')) figures.push(...(await dialogFigures()));
  await client.close();

  if (PARTS.has('payments')) figures.push(...(await paymentFigures()));
  console.log(figures.join('\n'));

  async function dialogFigures(): Promise<string[]> {
    // The 60-line invoice as one who may change it (the administrator) and one
    // who only reads it (a doctor), from the open button to its first screen of
    // lines painted, and on to its last line drawn.
    const openings = { editable: { screen: [] as number[], all: [] as number[] }, readOnly: { screen: [] as number[], all: [] as number[] } };
    const doctor = await openClient(browser, { storage: await signedIn('doctor') });
    try {
      await doctor.page.setViewportSize({ width: 1440, height: 900 });
      for (let run = 0; run < RUNS; run++) {
        for (const [who, times] of [[client, openings.editable], [doctor, openings.readOnly]] as const) {
          await who.open('/billing');
          await paintedRows(who.page, INVOICE_LIST, 'td.patient', 'return true', null);
          await who.page.evaluate(SINCE_CLICK);
          await who.page.click(`${INVOICE_LIST} tr[data-id="${long.id}"] button.open`);
          const [screen, all] = await Promise.all([paintedWhen(who.page, FIRST_SCREEN_DRAWN, LINES), paintedWhen(who.page, EVERY_LINE_DRAWN, LINES)]);
          const clicked = await who.page.evaluate<number>('window.clickedAt');
          times.screen.push(screen - clicked);
          times.all.push(all - clicked);
          await who.page.keyboard.press('Escape');
          await who.page.locator(DIALOG).waitFor({ state: 'detached' });
        }
      }
    } finally {
      await doctor.close();
    }

    // In the open 60-line invoice, a key typed in the last line's description, to the frame that shows it.
    await page.click(`${INVOICE_LIST} tr[data-id="${long.id}"] button.open`);
    await paintedWhen(page, EVERY_LINE_DRAWN, LINES);
    const lastDescription = page.locator(`${DIALOG} .line`).nth(LINES - 1).locator('.description input');
    await lastDescription.focus();
    const typedInLast = await typedKeys(page, 'x', RUNS);
    await page.keyboard.press('Escape');
    await page.locator(DIALOG).waitFor({ state: 'detached' });

    // A new invoice of 60 lines: "Add a line" to the new line painted, then
    // a quantity typed in line 60, to the estimate that follows it.
    await page.click(`${INVOICE_LIST} button.new`);
    await page.locator(`${DIALOG} app-patient-picker`).waitFor();
    for (let line = 1; line < LINES; line++) await page.click(`${DIALOG} button.add-line`);
    const adding: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      adding.push(
        await page.evaluate<number>(
          untilPainted(
            `document.querySelectorAll('${DIALOG} .line').length > count`,
            'started',
            `const count = document.querySelectorAll('${DIALOG} .line').length; const started = performance.now(); document.querySelector('${DIALOG} button.add-line').click();`,
          ),
        ),
      );
    }
    const lastLine = page.locator(`${DIALOG} .line`).nth(LINES - 1);
    await lastLine.locator('.unit-price input').fill('1000');
    const quantity = lastLine.locator('.quantity input');
    const keystrokes: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await quantity.fill('1');
      await paintedWhen(page, `return document.querySelector('${DIALOG} .totals .total dd').textContent.replace(/\\s/g, '') === '1000FCFA'`);
      const before = await page.locator(`${DIALOG} .totals .total dd`).textContent();
      await quantity.evaluate((input) => input.addEventListener('keydown', (event) => (input.dataset['keyAt'] = String(event.timeStamp)), { once: true }));
      await quantity.press(String((run % 8) + 2));
      const shown = await paintedWhen(page, `return document.querySelector('${DIALOG} .totals .total dd').textContent !== arg`, before);
      keystrokes.push(shown - Number(await quantity.getAttribute('data-key-at')));
    }
    return [
      summary(`invoice of ${LINES} lines, open to first screen painted`, openings.editable.screen),
      summary(`  and to its last line drawn`, openings.editable.all),
      summary(`the same read-only, open to first screen`, openings.readOnly.screen),
      summary(`  and to its last line drawn`, openings.readOnly.all),
      summary(`a key typed in line ${LINES}, to paint`, typedInLast),
      summary(`"Add a line" to ${LINES} lines, to paint`, adding),
      summary(`new invoice: a quantity in line ${LINES} to estimate`, keystrokes),
    ];
  }

  /** The payments of a year, as the payments page lists and sums them. */
  async function paymentFigures(): Promise<string[]> {
    const year = new Date().getFullYear();
    const yearAddress = `/payments?dateFrom=${year - 1}-12-14&dateTo=${year}-12-13`;
    const paymentsList: number[] = [];
    const paymentsSummary: number[] = [];
    const payments = await openClient(browser, { storage: await signedIn() });
    try {
      await payments.page.setViewportSize({ width: 1440, height: 900 });
      await payments.open('/payments');
      await paintedRows(payments.page, PAYMENT_LIST, 'td.patient', 'return true', null);
      for (let run = 0; run < RUNS; run++) {
        await payments.page.goto('about:blank');
        // Times in the new page's clock: from its navigation start, the client's start included.
        await payments.page.goto(`${payments.origin}${yearAddress}`);
        const [list, sums] = await Promise.all([
          paintedRows(payments.page, PAYMENT_LIST, 'td.patient', 'return true', null),
          paintedWhen(payments.page, "return !!document.querySelector('app-cash-summary .total')"),
        ]);
        paymentsList.push(list);
        paymentsSummary.push(sums);
      }
      const shown = `payments over the year: ${await range(payments.page, PAYMENT_LIST)}; summary ${(await payments.page.locator('app-cash-summary .total').textContent())?.trim()}`;
      return [shown, summary('payments over a year, opening to rows painted', paymentsList), summary('payments over a year, opening to summary painted', paymentsSummary)];
    } finally {
      await payments.close();
    }
  }
});
