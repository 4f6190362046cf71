/**
 * The patient portal as the tests drive it: the demo patient's client, answers
 * put in place of the stand-in's for one list, and the requests the pages
 * send.
 */
import type { Browser, Page, Route } from 'playwright-core';

import { API_BASE, type Client, type ClientOptions, openClient, sessionStorageOf } from '../support/client';
import { type Lang, sessionOf } from '../support/session';

/** The demo patient: Ousmane Gueye's portal account. */
export const PATIENT = 'patient';
export const WIDE = { width: 1440, height: 900 };
export const HANDSET = { width: 390, height: 844 };
/** The clinic's zone: the cancellation deadline is read on the same clock as the stand-in's. */
export const CLINIC_ZONE = 'Africa/Dakar';

export interface PortalOptions extends Omit<ClientOptions, 'storage'> {
  lang?: Lang;
  viewport?: { width: number; height: number };
  /** Changes to the stored user (a patient without a first name). */
  user?: Record<string, unknown>;
  /** An account other than the demo patient. */
  username?: string;
}

/** The portal signed in as the demo patient, at `address` once its first screen is up. */
export async function openPortal(browser: Browser, address: string, options: PortalOptions = {}): Promise<Client> {
  const { lang, viewport, user, username, ...clientOptions } = options;
  const session = await sessionOf(username ?? PATIENT);
  const client = await openClient(browser, {
    timeZone: CLINIC_ZONE,
    ...clientOptions,
    storage: { clinic_language: lang ?? 'fr', ...sessionStorageOf(session, user ?? {}) },
  });
  await client.page.setViewportSize(viewport ?? WIDE);
  await client.open(address);
  return client;
}

/** A page of the list envelope. */
export function pageOf<T>(results: T[]): { count: number; next: null; previous: null; results: T[] } {
  return { count: results.length, next: null, previous: null, results };
}

/**
 * Answers the list reads of `path` ("/billing/") with `body` instead of the
 * stand-in, for a record shape the demo data lacks; the PDFs and other calls
 * still reach the stand-in.
 */
export async function answerList(page: Page, path: string, body: unknown): Promise<void> {
  await page.route(
    (url) => `${url.origin}${url.pathname}` === `${API_BASE}${path}`,
    (route: Route) => (route.request().method() === 'GET' ? route.fulfill({ json: body }) : route.fallback()),
  );
}

/** The API reads and changes the page sent, as "METHOD /path?query", in order. */
export function apiRequests(client: Client): string[] {
  return client.requests
    .filter((request) => request.url().startsWith(API_BASE) && request.method() !== 'OPTIONS')
    .map((request) => `${request.method()} ${request.url().slice(API_BASE.length)}`);
}

/** Waits for the portal list `list` ("app-portal-invoices") to show its cards or its empty state. */
export async function waitForCards(page: Page, list: string): Promise<void> {
  await page.waitForFunction((selector) => {
    const element = document.querySelector(selector);
    return !!element && !element.querySelector('mat-spinner') && !!element.querySelector('.portal-card, app-list-empty-state');
  }, list);
}

/** The texts of each card's parts, by class, for comparing a whole page at once. */
export async function cardTexts(page: Page, list: string, parts: string[]): Promise<Record<string, string>[]> {
  return page.locator(`${list} .portal-card`).evaluateAll(
    (cards, names) =>
      cards.map((card) => {
        const texts: Record<string, string> = {};
        for (const name of names) {
          const part = card.querySelector(`.${name}`);
          texts[name] = part ? (part.textContent ?? '').replace(/\s+/g, ' ').trim() : '(none)';
        }
        return texts;
      }),
    parts,
  );
}
