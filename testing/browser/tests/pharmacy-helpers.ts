/** What the pharmacy page tests share: the page opened as a demo account, its rows, its dialogs, the requests sent to the pharmacy. */
import type { Browser, Page, Request } from 'playwright-core';

import { API_BASE, type Client } from '../support/client';
import { ListPageHarness, RecordDialogHarness } from '../support/harnesses';
import { type Lang, type OpenAsOptions, api, openAs } from '../support/session';

/** Answers that the tests make up with `page.route`: the client reads them across origins. */
export const CORS = { 'Access-Control-Allow-Origin': '*' };

/** The pharmacy as a demo account sees it (the pharmacist by default), once its first page is on screen. */
export async function openPharmacy(browser: Browser, lang: Lang, options: OpenAsOptions & { username?: string } = {}): Promise<Client> {
  const { username = 'pharmacist', ...openOptions } = options;
  const client = await openAs(browser, username, '/pharmacy', { lang, ...openOptions });
  await medicationList(client.page).settled();
  return client;
}

/** The medication list, on a handset its cards. */
export function medicationList(page: Page): ListPageHarness {
  return new ListPageHarness(page, 'app-medication-list');
}

/**
 * The next answer to the list's request, as the page reloads after a change:
 * start waiting before the action, then `await` it and `medicationList(page).settled()`.
 */
export function nextListAnswer(page: Page): Promise<unknown> {
  return page.waitForResponse(
    (response) => response.request().method() === 'GET' && /\/pharmacy\/medications\/\?page=\d+$/.test(response.url()),
  );
}

/** The labels of the medication and batch dialogs' fields both the typed and the scanned paths fill. */
export const MEDICATION_LABEL = {
  name: { fr: 'Nom du médicament', en: 'Medication name' },
  barcode: { fr: 'Code-barres de la boîte (facultatif)', en: 'Box barcode (optional)' },
  unit: { fr: 'Unité de base', en: 'Base unit' },
  batchNumber: { fr: 'Numéro de lot', en: 'Batch number' },
  expiry: { fr: 'Date de péremption', en: 'Expiry date' },
  quantity: { fr: 'Quantité reçue', en: 'Quantity received' },
};

/** Saves a pharmacy dialog and waits until it has closed and the list has asked again and settled. */
export async function saveAndRelist(dialog: RecordDialogHarness): Promise<void> {
  const reloaded = nextListAnswer(dialog.page);
  await dialog.save();
  await dialog.closed();
  await reloaded;
  await medicationList(dialog.page).settled();
}

/** Types a code into the scan dialog, as a hand-held reader would, and confirms it. */
export async function typeCode(page: Page, code: string): Promise<void> {
  const input = page.locator('app-barcode-scan-dialog input');
  await input.fill(code);
  await input.press('Enter');
  await page.locator('app-barcode-scan-dialog').waitFor({ state: 'detached' });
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
