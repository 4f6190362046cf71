/** The stand-in clinic server as the tests drive it: its test controls, and sign-in from outside the client. */
import { createHash } from 'node:crypto';
import type { RequestLogEntry } from '../../clinic-server/src/model/store.ts';

export const STAND_IN_URL = required('KORVEL_STAND_IN_URL');
export const DEMO_PASSWORD = 'korvel-demo';

function required(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests with "npm run test:browser"`);
  return value;
}

/** A request as the stand-in logged it (its time aside): the credential as a fingerprint, never itself. */
export type LoggedRequest = Omit<RequestLogEntry, 'time'>;

export interface DemoSession {
  access: string;
  refresh: string;
  user: { roles: string[]; language: string; [field: string]: unknown };
}

async function control(method: string, path: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${STAND_IN_URL}/__test__/${path}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`stand-in control ${method} ${path}: ${response.status} ${await response.text()}`);
  return response.status === 204 ? null : response.json();
}

export const standIn = {
  /** Demo data, token lifetimes, the refresh mode and the request log as at start. */
  reset: () => control('POST', 'reset'),
  /** What the stand-in received, in order; the browser's own CORS preflights left out, as the client never sends them. */
  requests: async () => ((await control('GET', 'requests')) as LoggedRequest[]).filter((request) => request.method !== 'OPTIONS'),
  clearRequests: () => control('DELETE', 'requests'),
  tokenLifetimes: (lifetimes: { access_seconds?: number; refresh_seconds?: number }) =>
    control('POST', 'token-lifetimes', lifetimes),
  /** Makes every refresh call answer with this status (200: answer normally again). */
  refreshMode: (status: 200 | 400 | 401 | 503) => control('POST', 'refresh-mode', { status }),
  /**
   * Demo data laid around a pinned clinic clock: `now` an ISO instant, `time_zone`
   * the clinic's zone. The tokens keep real time.
   */
  resetAt: (now: string, timeZone?: string) => control('POST', 'reset', { now, ...(timeZone ? { time_zone: timeZone } : {}) }),
  /** Moves the pinned clinic clock without touching the data. */
  clock: (now: string) => control('POST', 'clock', { now }),
  /**
   * Every call of `method` to `path` (under the API, query aside) answers `status` and `body` until reset;
   * with `once`, only the next such call does.
   */
  forceAnswer: (method: string, path: string, status: number, body?: unknown, options: { once?: boolean } = {}) =>
    control('POST', 'force-answer', { method, path, status, ...(body === undefined ? {} : { body }), ...options }),
  /** `count` unread notifications for a demo account, newer than its others; `replace` drops those first. */
  addNotifications: (username: string, count: number, options: { replace?: boolean; is_read?: boolean } = {}) =>
    control('POST', 'notifications', { username, count, ...options }) as Promise<{ unread_count: number }>,
  /** Runs the end-of-day closing: visits still open from an earlier day close at that day's end. */
  closeDay: () => control('POST', 'close-day') as Promise<{ closed: number }>,

  /** A real session of a demo account ("admin", "nurse", "noroles"…), as the sign-in call returns it. */
  async signIn(username: string): Promise<DemoSession> {
    const response = await fetch(`${STAND_IN_URL}/api/v1/auth/token/`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: demoEmail(username), password: DEMO_PASSWORD }),
    });
    if (!response.ok) throw new Error(`sign-in of ${username}: ${response.status} ${await response.text()}`);
    return (await response.json()) as DemoSession;
  },
};

export function demoEmail(username: string): string {
  return `${username}@demo.korvel.test`;
}

/** How a bearer token appears in the request log. */
export function bearer(token: string): string {
  return `Bearer sha256:${createHash('sha256').update(token).digest('hex').slice(0, 16)}`;
}
