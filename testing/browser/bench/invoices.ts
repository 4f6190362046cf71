/**
 * How fast billing answers with 20,000 invoices and 200 medications in the
 * stand-in, in headless Chromium: the invoice search from the last keystroke
 * to its rows painted (the search's 300 ms wait included) and a page turned;
 * the payments page over a year, its list and its cash summary; the dialog
 * of an invoice of 60 lines, from the open button to its lines shown, and a
 * quantity keystroke in a new invoice of 60 lines to its new estimate
 * painted. Prints the median of several runs, with the fastest and the
 * slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/invoices.ts [runs]
 */
import type { Page } from 'playwright-core';

import { startScriptServers } from '../support/script-servers';
import { paintedRows, summary } from './measure';

const RUNS = Number(process.argv[2] ?? 7);
const INVOICES = 20_000;
const MEDICATIONS = 200;
const LINES = 60;

process.env.SEED_INVOICES = String(INVOICES);
process.env.SEED_MEDICATIONS = String(MEDICATIONS);
const servers = await startScriptServers();
const { launchBrowser, openClient, sessionStorageOf } = servers.client;
const { controls } = servers;
const { api } = await import('../support/session');

const INVOICE_LIST = 'app-invoice-list';
const PAYMENT_LIST = 'app-payment-list';
const DIALOG = 'app-invoice-form';

async function signedIn(): Promise<Record<string, string>> {
  return { clinic_language: 'fr', ...sessionStorageOf(await controls.signIn('admin')) };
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

/** Waits for the frame after `ready` holds in the page, and gives its time. */
async function paintedWhen(page: Page, ready: string, arg: unknown = null): Promise<number> {
  await page.waitForFunction(([test, value]) => new Function('arg', test)(value), [ready, arg] as const, { polling: 'raf', timeout: 60_000 });
  return page.evaluate(() => new Promise<number>((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now())))));
}

const browser = await launchBrowser();
try {
  // An invoice of 60 lines, medications of the catalogue and services.
  const catalogue = await api<{ results: { id: number; name: string; unit: string; unit_price: string; units_per_pack: number; pack_price: string }[] }>(
    'admin',
    'GET',
    `/pharmacy/medications/?is_active=true&page_size=${MEDICATIONS}`,
  );
  const lines = Array.from({ length: LINES }, (_, index) => {
    const medication = index % 2 === 0 ? catalogue.results[index % catalogue.results.length]! : null;
    const byPack = !!medication && medication.units_per_pack > 1;
    return medication
      ? {
          description: medication.name,
          quantity: 1,
          unit_price: Number(byPack ? medication.pack_price : medication.unit_price),
          medication: medication.id,
          sale_unit: byPack ? 'pack' : 'unit',
        }
      : { description: `Prestation ${index}`, quantity: 1, unit_price: 1000, medication: null, sale_unit: 'unit' };
  });
  // Dated at the year's end: the list's first row, the latest issue date first.
  const long = await api<{ id: number }>('admin', 'POST', '/billing/', { patient: 1, doctor: null, issue_date: `${new Date().getFullYear()}-12-31`, lines });

  const client = await openClient(browser, { storage: await signedIn() });
  const page = client.page;
  await page.setViewportSize({ width: 1440, height: 900 });
  await client.open('/billing');
  await paintedRows(page, INVOICE_LIST, 'td.patient', 'return true', null);
  const total = await range(page, INVOICE_LIST);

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

  // The 60-line invoice, from the open button to its last line on screen.
  const openings: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await client.open(`/billing`);
    await paintedRows(page, INVOICE_LIST, 'td.patient', 'return true', null);
    const pressed = await page.evaluate(() => performance.now());
    await page.click(`${INVOICE_LIST} tr[data-id="${long.id}"] button.open`);
    const shown = await paintedWhen(page, `return document.querySelectorAll('${DIALOG} .line').length === arg && !document.querySelector('${DIALOG} app-record-opening')`, LINES);
    openings.push(shown - pressed);
    await page.keyboard.press('Escape');
    await page.locator(DIALOG).waitFor({ state: 'detached' });
  }

  // A new invoice of 60 lines: a quantity typed, to the estimate that follows it.
  await page.click(`${INVOICE_LIST} button.new`);
  await page.locator(`${DIALOG} app-patient-picker`).waitFor();
  for (let line = 1; line < LINES; line++) await page.click(`${DIALOG} button.add-line`);
  await page.locator(`${DIALOG} .line .unit-price input`).first().fill('1000');
  const quantity = page.locator(`${DIALOG} .line .quantity input`).first();
  const keystrokes: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await quantity.fill('1');
    await paintedWhen(page, `return document.querySelector('${DIALOG} .totals .total dd').textContent.replace(/\\s/g, '') === '1000FCFA'`);
    const before = await page.locator(`${DIALOG} .totals .total dd`).textContent();
    const typed = await page.evaluate(() => performance.now());
    await quantity.press(String((run % 8) + 2));
    const shown = await paintedWhen(page, `return document.querySelector('${DIALOG} .totals .total dd').textContent !== arg`, before);
    keystrokes.push(shown - typed);
  }
  await client.close();

  // The payments of a year, as the payments page lists and sums them.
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
    console.log(`payments over the year: ${await range(payments.page, PAYMENT_LIST)}; summary ${(await payments.page.locator('app-cash-summary .total').textContent())?.trim()}`);
  } finally {
    await payments.close();
  }

  console.log(`${INVOICES} invoices and ${MEDICATIONS} medications in the stand-in; invoice list: ${total}`);
  console.log(summary('invoice search, last keystroke to rows painted', searches));
  console.log(summary('invoice list, page turned to rows painted', turns));
  console.log(summary('payments over a year, opening to rows painted', paymentsList));
  console.log(summary('payments over a year, opening to summary painted', paymentsSummary));
  console.log(summary(`invoice of ${LINES} lines, open button to lines shown`, openings));
  console.log(summary(`new invoice of ${LINES} lines, keystroke to estimate`, keystrokes));
} finally {
  await browser.close();
  await servers.close();
}
