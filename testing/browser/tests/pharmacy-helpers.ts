/** What the pharmacy page tests share: the page opened as a demo account, its rows, its dialogs, the requests sent to the pharmacy. */
import type { Browser, Locator, Page, Request } from 'playwright-core';

import { API_BASE, type Client } from '../support/client';
import { type Lang, type OpenAsOptions, api, openAs } from '../support/session';
import { ListPageHarness } from '../support/harnesses';

/** Answers that the tests make up with `page.route`: the client reads them across origins. */
export const CORS = { 'Access-Control-Allow-Origin': '*' };

/** The pharmacy as a demo account sees it (the pharmacist by default), once its first page is on screen. */
export async function openPharmacy(browser: Browser, lang: Lang, options: OpenAsOptions & { username?: string } = {}): Promise<Client> {
  const { username = 'pharmacist', ...openOptions } = options;
  const client = await openAs(browser, username, '/pharmacy', { lang, ...openOptions });
  await listSettled(client.page);
  return client;
}

/** No spinner: rows, cards or the empty state are shown. */
export function listSettled(page: Page): Promise<void> {
  return new ListPageHarness(page, 'app-medication-list').settled();
}

/**
 * The next answer to the list's request, as the page reloads after a change:
 * start waiting before the action, then `await` it and `listSettled`.
 */
export function nextListAnswer(page: Page): Promise<unknown> {
  return page.waitForResponse(
    (response) => response.request().method() === 'GET' && /\/pharmacy\/medications\/\?page=\d+$/.test(response.url()),
  );
}

/** The table row, or on a handset the card, of a medication. */
export function rowOf(page: Page, name: string): Locator {
  return page
    .locator('app-medication-list tr.mat-mdc-row, app-medication-list app-record-card')
    .filter({ has: page.locator('td.name, .title', { hasText: new RegExp(`^\\s*${escape(name)}\\s*$`) }) });
}

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** The names in the table, in order. */
export async function rowNames(page: Page): Promise<string[]> {
  return (await page.locator('app-medication-list td.name').allTextContents()).map((name) => name.trim());
}

/** A cell's text, its lines (the cell's own spans) joined by a blank. */
export async function cell(row: Locator, column: string): Promise<string> {
  const lines = await row.locator(`td.mat-column-${column} > span`).allTextContents();
  const text = lines.length > 0 ? lines.join(' ') : ((await row.locator(`td.mat-column-${column}`).textContent()) ?? '');
  return text.replace(/\s+/g, ' ').trim();
}

/** The form field of a dialog whose label is `label`. */
export function field(dialog: Locator, label: string): Locator {
  return dialog.locator('mat-form-field').filter({ has: dialog.page().locator('mat-label', { hasText: new RegExp(`^\\s*${escape(label)}\\s*\\*?\\s*$`) }) });
}

/** Types a code into the scan dialog, as a hand-held reader would, and confirms it. */
export async function typeCode(page: Page, code: string): Promise<void> {
  const input = page.locator('app-barcode-scan-dialog input');
  await input.fill(code);
  await input.press('Enter');
  await page.locator('app-barcode-scan-dialog').waitFor({ state: 'detached' });
}

/** The requests the page sent to the pharmacy, as "METHOD /path?query", in order (preflights aside). */
export function pharmacyCalls(client: Client): string[] {
  return client.requests.filter(isPharmacyCall).map((request) => {
    const url = new URL(request.url());
    return `${request.method()} ${url.pathname.replace('/api/v1', '')}${url.search}`;
  });
}

export function isPharmacyCall(request: Request): boolean {
  return request.url().startsWith(`${API_BASE}/pharmacy/`) && request.method() !== 'OPTIONS';
}

/** The body of the last request the page sent with `method` to an address ending in `suffix`. */
export function lastBody(client: Client, method: string, suffix: string): unknown {
  const sent = client.requests.filter((request) => isPharmacyCall(request) && request.method() === method && new URL(request.url()).pathname.endsWith(suffix));
  return sent.at(-1)?.postDataJSON();
}

export interface DemoMedication {
  id: number;
  name: string;
  barcode: string;
  unit: string;
  units_per_pack: number;
  current_stock: number;
  is_active: boolean;
}

/** A medication of the demo catalogue, read from the stand-in. */
export async function medicationNamed(name: string): Promise<DemoMedication> {
  const found: DemoMedication[] = [];
  for (let page = 1; ; page += 1) {
    const answer = await api<{ results: DemoMedication[]; next: string | null }>('pharmacist', 'GET', `/pharmacy/medications/?page=${page}`);
    found.push(...answer.results);
    if (!answer.next) break;
  }
  const medication = found.find((candidate) => candidate.name === name);
  if (!medication) throw new Error(`no medication named ${name}`);
  return medication;
}
