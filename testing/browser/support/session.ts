/**
 * Demo accounts as the tests use them: a session per account, calls on the
 * stand-in's API outside the client, and the client opened as an account,
 * with other roles when a test needs a role mix no demo account holds.
 */
import type { Browser } from 'playwright-core';

import { API_BASE, type Client, type ClientOptions, openClient, sessionStorageOf } from './client';
import { STAND_IN_URL, type DemoSession, standIn } from './stand-in';

export type Lang = 'fr' | 'en';

const sessions = new Map<string, DemoSession>();
// A session handed out lasts at least this long: a test that starts with it
// must not see its access token expire halfway through.
const FRESH_FOR_MS = 60_000;

/** When a JSON web token expires, in ms since the epoch; 0 when it cannot be read. */
function expiryOf(token: string): number {
  try {
    const { exp } = JSON.parse(Buffer.from(token.split('.')[1] ?? '', 'base64url').toString('utf8')) as { exp?: number };
    return typeof exp === 'number' ? exp * 1000 : 0;
  } catch {
    return 0;
  }
}

/**
 * A demo account's session, shared by the tests of a file. Tokens stay good
 * across resets of the stand-in (accounts keep their ids), but not for ever:
 * one close to expiring is replaced by a new sign-in.
 */
export async function sessionOf(username: string): Promise<DemoSession> {
  const held = sessions.get(username);
  if (held && expiryOf(held.access) > Date.now() + FRESH_FOR_MS) return held;
  const session = await standIn.signIn(username);
  sessions.set(username, session);
  return session;
}

export interface OpenAsOptions extends Omit<ClientOptions, 'storage' | 'languages'> {
  lang?: Lang;
  /** Other roles for the client's stored user and for its read of the account; the tokens stay the account's. */
  roles?: string[];
  viewport?: { width: number; height: number };
}

/** The client signed in as a demo account, at `address` once its first screen is up. */
export async function openAs(browser: Browser, username: string, address: string, options: OpenAsOptions = {}): Promise<Client> {
  const { lang, roles, viewport, ...clientOptions } = options;
  const session = await sessionOf(username);
  const client = await openClient(browser, {
    ...clientOptions,
    storage: { clinic_language: lang ?? 'fr', ...sessionStorageOf(session, roles ? { roles } : {}) },
  });
  if (viewport) await client.page.setViewportSize(viewport);
  if (roles) {
    // The frame reads the user again from the server at start: the other roles must come from there too.
    await client.page.route(`${API_BASE}/accounts/me/`, async (route) => {
      const response = await route.fetch({ url: `${STAND_IN_URL}/api/v1/accounts/me/` });
      await route.fulfill({ response, json: { ...(await response.json()), roles } });
    });
  }
  await client.open(address);
  return client;
}

async function apiResponse(username: string, method: string, path: string, body?: unknown): Promise<Response> {
  const session = await sessionOf(username);
  const response = await fetch(`${STAND_IN_URL}/api/v1${path}`, {
    method,
    headers: {
      authorization: `Bearer ${session.access}`,
      ...(body === undefined ? {} : { 'content-type': 'application/json' }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
  return response;
}

/** A call on the stand-in's API as a demo account, outside the client. */
export async function api<T = unknown>(username: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await apiResponse(username, method, path, body);
  return (response.status === 204 ? null : await response.json()) as T;
}

/** The raw bytes of an API answer, as the server sent them (Playwright's own copy of a text answer loses a byte-order mark). */
export async function apiBytes(username: string, path: string): Promise<number[]> {
  const response = await apiResponse(username, 'GET', path);
  return [...new Uint8Array(await response.arrayBuffer())];
}
