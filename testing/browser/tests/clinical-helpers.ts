/** What the consultation, medical-record and prescription tests share: the lists opened as a demo account, the calls they send. */
import assert from 'node:assert/strict';

import type { Browser, Locator, Page, Route } from 'playwright-core';

import { API_BASE, type Client } from '../support/client';
import { type OpenAsOptions, api, openAs } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { ListPageHarness } from '../support/harnesses';

export const LISTS = {
  consultations: 'app-consultation-list',
  'medical-records': 'app-medical-record-list',
  prescriptions: 'app-prescription-list',
} as const;

/** A clinical list as a demo account sees it, once its first page is on screen. */
export async function openList(
  browser: Browser,
  username: string,
  list: keyof typeof LISTS,
  query = '',
  options: OpenAsOptions = {},
): Promise<Client> {
  const client = await openAs(browser, username, `/${list}${query}`, options);
  await new ListPageHarness(client.page, LISTS[list]).settled();
  return client;
}

/**
 * The changes the page sent to one resource ("consultations"…), as "METHOD /path",
 * in order: POST, PUT, PATCH; reads and preflights aside.
 */
export function changesSent(client: Client, resource: string): string[] {
  return client.requests
    .filter((request) => request.url().startsWith(`${API_BASE}/${resource}/`) && ['POST', 'PUT', 'PATCH'].includes(request.method()))
    .map((request) => `${request.method()} ${new URL(request.url()).pathname.replace('/api/v1', '')}`);
}

/** The reads the page sent to one resource, as "/path?query". */
export function readsSent(client: Client, resource: string): string[] {
  return client.requests
    .filter((request) => request.url().startsWith(`${API_BASE}/${resource}/`) && request.method() === 'GET')
    .map((request) => {
      const url = new URL(request.url());
      return `${url.pathname.replace('/api/v1', '')}${url.search}`;
    });
}

/** The body of the last change sent to an address ending in `path`. */
export function lastBody(client: Client, method: string, path: string): Record<string, unknown> {
  const request = client.requests.filter((r) => r.method() === method && new URL(r.url()).pathname.endsWith(path)).at(-1);
  if (!request) throw new Error(`no ${method} ${path}`);
  return request.postDataJSON() as Record<string, unknown>;
}

/** A form field of a dialog by its label. */
export function field(dialog: Locator, label: string | RegExp): Locator {
  return dialog.locator('mat-form-field', { has: dialog.page().locator('mat-label', { hasText: label }) });
}

/** The texts of the field errors shown in a dialog, in order. */
export async function errorLines(dialog: Locator): Promise<string[]> {
  return (await dialog.locator('mat-error').allTextContents()).map((text) => text.trim()).filter(Boolean);
}

/** A record of a list found through the API, as the user sees it. */
export async function findOne<T extends { id: number }>(username: string, path: string, match: (row: T) => boolean): Promise<T> {
  const page = await api<{ results: T[] }>(username, 'GET', path);
  const row = page.results.find(match);
  if (!row) throw new Error(`no matching row in ${path}`);
  return row;
}

/** The yes-or-no question: answers it and waits for it to go. */
export async function answer(page: Page, yes: boolean): Promise<void> {
  const question = page.locator('app-confirm-dialog');
  await question.waitFor();
  await question.locator(yes ? 'button.yes' : 'button.no').click();
  await question.waitFor({ state: 'detached' });
}

/** Where a dialog must show a refusal naming each field. */
export interface RefusalPlaces {
  /** A field's name and the element under which its message shows ("patient": ".patient"). */
  under: Record<string, string>;
  /** The fields whose message shows in the form's alert line; null, a refusal naming none. */
  inAlert: (string | null)[];
}

const ALERT_LINE = 'app-form-alert [role="alert"]';

/**
 * Makes the server answer `method` calls to `url` with a 400 naming one field
 * after the other, pressing Save once for each, and checks that the message
 * shows where `places` says and not in the other kind of place (under a
 * field, or the alert line); the server answers for itself again after.
 */
export async function refusalsLand(page: Page, dialog: Locator, call: { url: string | RegExp; method: string }, places: RefusalPlaces): Promise<void> {
  let refusal: { field: string | null; message: string } = { field: null, message: '' };
  const refuse = (route: Route) =>
    route.request().method() === call.method ? route.fulfill({ status: 400, json: { code: 'refused', ...refusal } }) : route.fallback();
  await page.route(call.url, refuse);
  const cases = [
    ...Object.entries(places.under).map(([field, under]) => ({ field, place: `${under} mat-error` })),
    ...places.inAlert.map((field) => ({ field, place: ALERT_LINE })),
  ];
  for (const [index, { field, place }] of cases.entries()) {
    refusal = { field, message: `Refused ${index}` };
    await dialog.locator(SUBMIT_BUTTON).click();
    await dialog.locator(place, { hasText: refusal.message }).waitFor();
    const elsewhere = place === ALERT_LINE ? 'mat-error' : 'app-form-alert';
    assert.equal(await dialog.locator(elsewhere, { hasText: refusal.message }).count(), 0, `${field}: in one place only`);
  }
  await page.unroute(call.url, refuse);
}
