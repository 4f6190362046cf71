/** What the patient page tests share: the list opened as a demo account, its rows, the requests sent to the patient resource. */
import type { Browser, Page, Request } from 'playwright-core';

import { API_BASE, type Client } from '../support/client';
import { type OpenAsOptions, openAs } from '../support/session';
import { ListPageHarness } from '../support/harnesses';

/** The patient list as a demo account sees it, once its first page is on screen. */
export async function openPatients(browser: Browser, username: string, address = '/patients', options: OpenAsOptions = {}): Promise<Client> {
  const client = await openAs(browser, username, address, options);
  await listSettled(client.page);
  return client;
}

/** No spinner: rows, cards or the empty state are shown. */
export function listSettled(page: Page): Promise<void> {
  return new ListPageHarness(page, 'app-patient-list').settled();
}

/** The requests the page sent to the patient resource, as "METHOD /path?query", in order (preflights aside). */
export function patientCalls(client: Client): string[] {
  return client.requests.filter(isPatientCall).map((request) => {
    const url = new URL(request.url());
    return `${request.method()} ${url.pathname.replace('/api/v1', '')}${url.search}`;
  });
}

export function isPatientCall(request: Request): boolean {
  return request.url().startsWith(`${API_BASE}/patients/`) && request.method() !== 'OPTIONS';
}

/** The names in the table, in order. */
export function rowNames(page: Page): Promise<string[]> {
  return page.locator('app-patient-list td.name').allTextContents().then((names) => names.map((name) => name.trim()));
}
