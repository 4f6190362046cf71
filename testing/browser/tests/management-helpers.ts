/** What the management page tests share: requests sent to one resource, rows by name, the row of a name. */
import type { Locator, Page } from 'playwright-core';

import { API_BASE, type Client } from '../support/client';

/** The requests the page sent under `prefix` ("/departments/"), as "METHOD /path?query", in order (preflights aside). */
export function callsTo(client: Client, prefix: string): string[] {
  return client.requests
    .filter((request) => request.url().startsWith(`${API_BASE}${prefix}`) && request.method() !== 'OPTIONS')
    .map((request) => {
      const url = new URL(request.url());
      return `${request.method()} ${url.pathname.replace('/api/v1', '')}${url.search}`;
    });
}

/** The JSON bodies the page sent to exactly `path` ("/departments/") with `method`, in order. */
export function bodiesTo(client: Client, method: string, path: string): unknown[] {
  return client.requests
    .filter((request) => new URL(request.url()).href.split('?')[0] === `${API_BASE}${path}` && request.method() === method)
    .map((request) => request.postDataJSON() as unknown);
}

/** The table row whose name cell reads `name` exactly. */
export function rowOf(page: Page, list: string, name: string): Locator {
  return page.locator(`${list} tr.mat-mdc-row`).filter({ has: page.locator('td.name', { hasText: new RegExp(`^\\s*${escape(name)}\\s*$`) }) });
}

/** The names in the table, in order. */
export async function rowNames(page: Page, list: string): Promise<string[]> {
  return (await page.locator(`${list} td.name`).allTextContents()).map((name) => name.trim());
}

/** The classes of the action buttons of a row, with `:disabled` marked: "edit", "archive", "restore:disabled"… */
export async function actionsOf(row: Locator): Promise<string[]> {
  return row.locator('.row-actions button').evaluateAll((buttons) =>
    buttons.map((button) => {
      const name = Array.from(button.classList).find((name) => !name.startsWith('mat') && !name.startsWith('mdc') && name !== 'ng-star-inserted') ?? '';
      return (button as HTMLButtonElement).disabled ? `${name}:disabled` : name;
    }),
  );
}

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** The JSON bodies the page sent with `method` to any address under `prefix` ("/doctors/" for "/doctors/7/"). */
export function bodiesUnder(client: Client, method: string, prefix: string): unknown[] {
  return client.requests
    .filter((request) => request.url().startsWith(`${API_BASE}${prefix}`) && request.method() === method)
    .map((request) => request.postDataJSON() as unknown);
}

/** Waits for a green notice with this text: the one before it may still be leaving. */
export async function noticeShown(page: Page, text: string): Promise<void> {
  await page.locator('.app-snackbar-success', { hasText: text }).first().waitFor();
}
