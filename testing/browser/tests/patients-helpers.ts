/** What the patient page tests share: opening the list as a demo account, the stand-in's API, requests sent. */
import type { Browser, Page, Request } from 'playwright-core';

import { API_BASE, type Client, openClient, sessionStorageOf } from '../support/client';
import type { BridgeAnswer } from '../support/fake-bridge';
import { STAND_IN_URL, type DemoSession, standIn } from '../support/stand-in';

export type Lang = 'fr' | 'en';

const sessions = new Map<string, DemoSession>();

/** Tokens stay good across resets of the stand-in: accounts keep their ids. */
export async function sessionOf(username: string): Promise<DemoSession> {
  if (!sessions.has(username)) sessions.set(username, await standIn.signIn(username));
  return sessions.get(username)!;
}

export interface OpenOptions {
  lang?: Lang;
  /** Other roles for the client's stored user; the tokens stay the account's. */
  roles?: string[];
  bridge?: Record<string, BridgeAnswer>;
  viewport?: { width: number; height: number };
}

/** The patient list as a demo account sees it, once its first page is on screen. */
export async function openPatients(browser: Browser, username: string, address = '/patients', options: OpenOptions = {}): Promise<Client> {
  const session = await sessionOf(username);
  const client = await openClient(browser, {
    storage: {
      clinic_language: options.lang ?? 'fr',
      ...sessionStorageOf(session, options.roles ? { roles: options.roles } : {}),
    },
    ...(options.bridge ? { bridge: options.bridge } : {}),
  });
  if (options.viewport) await client.page.setViewportSize(options.viewport);
  if (options.roles) {
    // The frame reads the user again from the server at start: the other roles must come from there too.
    const roles = options.roles;
    await client.page.route(`${API_BASE}/accounts/me/`, async (route) => {
      const response = await route.fetch({ url: `${STAND_IN_URL}/api/v1/accounts/me/` });
      await route.fulfill({ response, json: { ...(await response.json()), roles } });
    });
  }
  await client.open(address);
  await listSettled(client.page);
  return client;
}

/** No spinner: rows, cards or the empty state are shown. */
export async function listSettled(page: Page): Promise<void> {
  await page.waitForFunction(() => {
    const list = document.querySelector('app-patient-list');
    return !!list && !list.querySelector('mat-spinner') && !!list.querySelector('table, app-record-card, app-list-empty-state');
  });
}

/** A call on the stand-in's API as a demo account, outside the client. */
export async function api<T = unknown>(username: string, method: string, path: string, body?: unknown): Promise<T> {
  const session = await sessionOf(username);
  const response = await fetch(`${STAND_IN_URL}/api/v1${path}`, {
    method,
    headers: { authorization: `Bearer ${session.access}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
  return (response.status === 204 ? null : await response.json()) as T;
}

/** The raw bytes of an API answer, as the server sent them (Playwright's own copy of a text answer loses a byte-order mark). */
export async function apiBytes(username: string, path: string): Promise<number[]> {
  const session = await sessionOf(username);
  const response = await fetch(`${STAND_IN_URL}/api/v1${path}`, { headers: { authorization: `Bearer ${session.access}` } });
  if (!response.ok) throw new Error(`GET ${path}: ${response.status}`);
  return [...new Uint8Array(await response.arrayBuffer())];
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

/** The green notice's text, once it shows. */
export async function notice(page: Page): Promise<string> {
  const bar = page.locator('.app-snackbar-success');
  await bar.waitFor();
  return (await bar.textContent())?.trim() ?? '';
}

/** Picks an option of a kit select. */
export async function choose(page: Page, select: string, option: string): Promise<void> {
  await page.click(select);
  await page.locator('mat-option', { hasText: option }).first().click();
  await page.locator('.cdk-overlay-pane mat-option').first().waitFor({ state: 'detached' });
}

export function pause(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
