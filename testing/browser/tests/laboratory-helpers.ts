/** What the laboratory tests share: the pages opened as a demo account, orders set up through the API. */
import type { Browser, Locator, Page } from 'playwright-core';

import { type Client } from '../support/client';
import { type OpenAsOptions, api, openAs } from '../support/session';
import { ListPageHarness } from '../support/harnesses';

export const TEST_LIST = 'app-lab-test-list';
export const ORDER_LIST = 'app-lab-order-list';
export const DETAIL = 'app-lab-order-detail';
export const TEST_FORM = 'app-lab-test-form';
export const ORDER_FORM = 'app-lab-order-form';
export const CORRECTION = 'app-lab-result-correction';

export type Step = 'collect' | 'start' | 'complete' | 'validate' | 'cancel';

export interface ApiItem {
  id: number;
  test_name: string;
  test_code: string;
  unit: string;
  result: { value: string; comment: string; is_abnormal: boolean; correction_reason: string | null; attachment_name: string | null } | null;
  history: { value: string }[];
}

export interface ApiOrder {
  id: number;
  number: string;
  status: string;
  doctor: number;
  has_abnormal: boolean;
  invoice_number: string | null;
  clinical_note: string;
  patient_display: string;
  items: ApiItem[];
}

export interface ApiTest {
  id: number;
  code: string;
  name: string;
  price: string;
  unit: string;
  reference_min: string | null;
  reference_max: string | null;
  is_active: boolean;
}

/** A list page as a demo account sees it, once its first page is on screen. */
export async function openLabList(browser: Browser, username: string, address: string, options: OpenAsOptions = {}): Promise<Client> {
  const client = await openAs(browser, username, address, options);
  await new ListPageHarness(client.page, address.startsWith('/lab-tests') ? TEST_LIST : ORDER_LIST).settled();
  return client;
}

/** An order's page, once the order (or the reason it is missing) is on screen. */
export async function openOrder(browser: Browser, username: string, id: number, options: OpenAsOptions = {}): Promise<Client> {
  const client = await openAs(browser, username, `/laboratory/orders/${id}`, options);
  await client.page.locator(`${DETAIL} h1, ${DETAIL} .not-found`).first().waitFor();
  return client;
}

/** Goes to another order inside the same client, as a notification's link does. */
export async function goToOrder(page: Page, id: number): Promise<void> {
  await page.evaluate((path) => {
    history.pushState(null, '', path);
    dispatchEvent(new PopStateEvent('popstate'));
  }, `/laboratory/orders/${id}`);
}

/** The catalogue's active tests by code, as the API gives them. */
export async function testsByCode(): Promise<Map<string, ApiTest>> {
  const page = await api<{ results: ApiTest[] }>('admin', 'GET', '/laboratory/tests/?page_size=200');
  return new Map(page.results.map((test) => [test.code, test]));
}

/**
 * A fresh order of the demo doctor's for Awa Diop (patient 1), taken through
 * `steps` by the accounts that may take them.
 */
export async function freshOrder(codes: string[], steps: Step[] = [], note = ''): Promise<ApiOrder> {
  const tests = await testsByCode();
  let order = await api<ApiOrder>('doctor', 'POST', '/laboratory/orders/', {
    patient: 1,
    consultation: null,
    tests: codes.map((code) => tests.get(code)!.id),
    clinical_note: note,
  });
  for (const step of steps) {
    if (step === 'complete') {
      await api('labtech', 'POST', `/laboratory/orders/${order.id}/results/`, {
        results: order.items.filter((item) => !item.result?.value).map((item) => ({ item: item.id, value: '1', comment: '' })),
      });
    }
    const actor = step === 'validate' || step === 'cancel' ? 'doctor' : 'labtech';
    order = await api<ApiOrder>(actor, 'POST', `/laboratory/orders/${order.id}/${step}/`, {});
  }
  return order;
}

/** The card of an item on the order page, by test name. */
export function itemCard(page: Page, testName: string): Locator {
  return page.locator(`${DETAIL} article.item`, { has: page.locator('.test-name', { hasText: testName }) });
}

/** The step buttons shown in the order's header, by class, in order. */
export async function stepButtons(page: Page): Promise<string[]> {
  return page
    .locator(`${DETAIL} .step-actions button`)
    .evaluateAll((buttons) => buttons.map((button) => Array.from(button.classList).find((name) => !name.startsWith('mat') && !name.startsWith('mdc')) ?? ''));
}

/** The changes the page sent to the laboratory, as "METHOD /path" in order. */
export function labChanges(client: Client): string[] {
  return client.requests
    .filter((request) => request.url().includes('/api/v1/laboratory/') && ['POST', 'PUT', 'PATCH'].includes(request.method()))
    .map((request) => `${request.method()} ${new URL(request.url()).pathname.replace('/api/v1', '')}`);
}

/** A PDF small enough for the tests, with its bytes. */
export function pdfFile(name: string, text = 'report'): { name: string; mimeType: string; buffer: Buffer } {
  const body = `%PDF-1.4\n1 0 obj<<>>endobj\n% ${text}\ntrailer<<>>\n%%EOF\n`;
  return { name, mimeType: 'application/pdf', buffer: Buffer.from(body) };
}
