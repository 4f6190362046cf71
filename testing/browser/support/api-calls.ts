/**
 * The API calls a test compares, without the ones the signed-in frame makes on
 * its own whatever page is open: the unread-notification count (at start,
 * every minute, when the window shows again) and the user's clinic record.
 * A test that compares the whole list of calls filters these out, so that it
 * keeps passing as the frame gains such calls.
 */
import type { Request } from 'playwright-core';

import { API_BASE, type Client } from './client';
import { standIn } from './stand-in';

const API_PATH = new URL(API_BASE).pathname;

const BACKGROUND: { method: string; path: RegExp }[] = [
  { method: 'GET', path: /^\/notifications\/unread-count\/$/ },
  { method: 'GET', path: /^\/clinics\/\d+\/$/ },
];

/** The path under the API base, from a full address or a path with or without the API prefix; the query aside. */
function apiPath(address: string): string {
  const { pathname } = new URL(address, API_BASE);
  return pathname.startsWith(`${API_PATH}/`) ? pathname.slice(API_PATH.length) : pathname;
}

/** Whether this call is one the frame makes by itself. */
export function isBackgroundCall(method: string, address: string): boolean {
  const path = apiPath(address);
  return BACKGROUND.some((call) => call.method === method.toUpperCase() && call.path.test(path));
}

/** The API calls the stand-in saw, without preflights and background calls, as "METHOD path status". */
export async function apiCalls(): Promise<string[]> {
  return (await standIn.requests())
    .filter((r) => r.method !== 'OPTIONS' && !isBackgroundCall(r.method, r.path))
    .map((r) => `${r.method} ${r.path} ${r.status}`);
}

/** Waits until the stand-in has answered `call` ("METHOD path status"), e.g. a read the page starts on its own. */
export async function apiCallMade(call: string, timeoutMs = 30_000): Promise<void> {
  const until = Date.now() + timeoutMs;
  while (!(await apiCalls()).includes(call)) {
    if (Date.now() > until) throw new Error(`the stand-in did not see ${call} in ${timeoutMs / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** The changes the stand-in saw (every call but a GET), as "METHOD path status", background calls aside. */
export async function changesLogged(): Promise<string[]> {
  return (await apiCalls()).filter((call) => !call.startsWith('GET '));
}

/** The requests the page sent under `prefix` ("/departments/"), as "METHOD /path?query", in order (preflights aside). */
export function callsTo(client: Client, prefix: string): string[] {
  return sentUnder(client, prefix)
    .filter((request) => request.method() !== 'OPTIONS')
    .map((request) => {
      const url = new URL(request.url());
      return `${request.method()} ${apiPath(url.href)}${url.search}`;
    });
}

/** The JSON bodies the page sent to exactly `path` ("/departments/") with `method`, in order. */
export function bodiesTo(client: Client, method: string, path: string): unknown[] {
  return client.requests
    .filter((request) => request.url().split('?')[0] === `${API_BASE}${path}` && request.method() === method)
    .map((request) => request.postDataJSON() as unknown);
}

/** The JSON bodies the page sent with `method` to any address under `prefix` ("/doctors/" for "/doctors/7/"). */
export function bodiesUnder(client: Client, method: string, prefix: string): unknown[] {
  return sentUnder(client, prefix)
    .filter((request) => request.method() === method)
    .map((request) => request.postDataJSON() as unknown);
}

function sentUnder(client: Client, prefix: string): Request[] {
  return client.requests.filter((request) => request.url().startsWith(`${API_BASE}${prefix}`));
}
