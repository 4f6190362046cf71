/**
 * What the appointment and visitor-log tests share: one pinned clinic
 * morning, seen alike by the stand-in and by the page (its clock and its
 * time zone), the pages opened as a demo account, and the requests they sent.
 */
import type { Browser, Locator, Page } from 'playwright-core';

import { API_BASE, type Client } from '../support/client';
import { type OpenAsOptions, openAs } from '../support/session';
import { standIn } from '../support/stand-in';
import { ListPageHarness } from '../support/harnesses';

/** A Thursday, 10:30 in Dakar (UTC+0 all year). */
export const NOW = '2026-03-05T10:30:00Z';
export const TODAY = '2026-03-05';
export const ZONE = 'Africa/Dakar';

/** The demo data laid around the pinned morning. */
export function resetPinned(): Promise<unknown> {
  return standIn.resetAt(NOW, ZONE);
}

/** The client as a demo account on the pinned morning, at `address` once its first screen is up. */
export function openPinned(browser: Browser, username: string, address: string, options: OpenAsOptions = {}): Promise<Client> {
  return openAs(browser, username, address, { timeZone: ZONE, clock: new Date(NOW), ...options });
}

/** The appointment list as a demo account, once its first page is on screen. */
export async function openAppointments(browser: Browser, username: string, address = '/appointments', options: OpenAsOptions = {}): Promise<Client> {
  const client = await openPinned(browser, username, address, options);
  await appointmentsSettled(client.page);
  return client;
}

export function appointmentsSettled(page: Page): Promise<void> {
  return new ListPageHarness(page, 'app-appointment-list').settled();
}

/** The requests the page sent to `resource` ("appointments", "visitors"), as "METHOD /path?query", in order (preflights aside). */
export function callsTo(client: Client, resource: string): string[] {
  return client.requests
    .filter((request) => request.url().startsWith(`${API_BASE}/${resource}/`) && request.method() !== 'OPTIONS')
    .map((request) => {
      const url = new URL(request.url());
      return `${request.method()} ${url.pathname.replace('/api/v1', '')}${url.search}`;
    });
}

/** The table row of a patient's appointment at a time of the pinned day ("10:00:00"). */
export function rowAt(page: Page, patient: string, time: string, day = TODAY): Locator {
  return page
    .locator('app-appointment-list tr[data-id]')
    .filter({ has: page.locator('td.date-time', { hasText: `${day} · ${time}` }) })
    .filter({ has: page.locator('td.patient', { hasText: patient }) });
}

/** The class that names each row action. */
export const ROW_ACTIONS = ['take', 'assign', 'check-in', 'print-slip', 'print-ticket', 'confirm', 'edit', 'complete', 'no-show', 'cancel'];

/** The actions a row (or card) offers, by the class that names them. */
export function actionsOf(row: Locator): Promise<(string | undefined)[]> {
  return row
    .locator('.row-actions button')
    .evaluateAll((buttons, names) => buttons.map((button) => names.find((name) => button.classList.contains(name))), ROW_ACTIONS);
}
