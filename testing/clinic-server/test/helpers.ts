import assert from 'node:assert/strict';
import type { FastifyInstance, LightMyRequestResponse } from 'fastify';
import { after, before, beforeEach } from 'node:test';
import { buildApp } from '../src/app.ts';
import { type Config, loadConfig } from '../src/shared/config.ts';
import type { AppContext } from '../src/shared/context.ts';

export const PASSWORD = 'korvel-demo';
export const API = '/api/v1';

export interface Harness {
  app: FastifyInstance;
  context: AppContext;
}

/** A fresh server on the default settings (no environment), with test controls. */
export async function harness(overrides: Partial<Config> = {}): Promise<Harness> {
  const config = { ...loadConfig({}), ...overrides };
  return buildApp(config);
}

export interface TestStandIn extends Harness {
  /** Calls the API as a demo account (see `apiCaller`). */
  call: Caller;
}

/**
 * The stand-in of a test file: started before its tests, back to the demo
 * data before each one (laid around `now`, an ISO instant, when given, so a
 * test reads the same days on every run), closed after them.
 */
export function standInForTests(options: { now?: string; config?: Partial<Config> } = {}): TestStandIn {
  let started: Harness;
  before(async () => {
    started = await harness(options.config);
  });
  after(() => started.app.close());
  beforeEach(() => started.context.store.reset(options.now === undefined ? {} : { now: new Date(options.now) }));
  return {
    get app() {
      return started.app;
    },
    get context() {
      return started.context;
    },
    call: apiCaller(() => started.app),
  };
}

export interface AuthSession {
  access: string;
  refresh: string;
  user: Record<string, unknown>;
}

export async function signIn(app: FastifyInstance, username: string, password = PASSWORD): Promise<AuthSession> {
  const response = await app.inject({
    method: 'POST',
    url: `${API}/auth/token/`,
    payload: { email: `${username}@demo.korvel.test`, password },
  });
  if (response.statusCode !== 200) throw new Error(`sign-in of ${username} answered ${response.statusCode}`);
  return response.json();
}

export function bearer(token: string): Record<string, string> {
  return { authorization: `Bearer ${token}` };
}

export function me(app: FastifyInstance, access: string): Promise<LightMyRequestResponse> {
  return app.inject({ method: 'GET', url: `${API}/accounts/me/`, headers: bearer(access) });
}

export function refresh(app: FastifyInstance, token: unknown): Promise<LightMyRequestResponse> {
  return app.inject({ method: 'POST', url: `${API}/auth/token/refresh/`, payload: { refresh: token } });
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** How long a token `apiCaller` hands out still lasts at least. */
const TOKEN_MARGIN_MS = 60_000;

/** When a JSON web token expires, in ms since the epoch; 0 when it cannot be read. */
function expiryOf(token: string): number {
  try {
    const { exp } = JSON.parse(Buffer.from(token.split('.')[1] ?? '', 'base64url').toString('utf8')) as { exp?: unknown };
    return typeof exp === 'number' ? exp * 1000 : 0;
  } catch {
    return 0;
  }
}

export type Caller = (
  username: string,
  method: 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE',
  url: string,
  payload?: unknown,
  language?: string,
) => Promise<LightMyRequestResponse>;

/**
 * Calls under `API` as a demo account, in `language` ("en" unless told),
 * signing each account in once and again when its token nears its end:
 * sessions survive a reset, since accounts keep their ids.
 */
export function apiCaller(app: () => FastifyInstance): Caller {
  const tokens = new Map<string, string>();
  return async (username, method, url, payload, language = 'en') => {
    // A file can outlast an access token on a loaded machine: one near its end is replaced.
    const held = tokens.get(username);
    if (held === undefined || expiryOf(held) < Date.now() + TOKEN_MARGIN_MS) tokens.set(username, (await signIn(app(), username)).access);
    return app().inject({
      method,
      url: `${API}${url}`,
      headers: { ...bearer(tokens.get(username)!), 'accept-language': language },
      ...(payload === undefined ? {} : { payload: payload as object }),
    });
  };
}

/** The JSON of an answer that must be a success. */
export async function succeeded(response: LightMyRequestResponse | Promise<LightMyRequestResponse>) {
  const answer = await response;
  assert.ok(answer.statusCode < 300, `${answer.statusCode} ${answer.body}`);
  return answer.json();
}
