import { createHash } from 'node:crypto';
import type { FastifyInstance, FastifyRequest, RouteHandlerMethod } from 'fastify';
import { bodyOf } from '../body.ts';
import type { AppContext } from '../context.ts';
import { invalidField, notFound, requiredField } from '../errors.ts';
import type { RequestLogEntry } from '../store.ts';

/** Stands for a credential in the request log: a test can tell tokens apart without the log holding one. */
export function tokenFingerprint(credential: string): string {
  return `sha256:${createHash('sha256').update(credential).digest('hex').slice(0, 16)}`;
}

function describeAuthorization(header: string | undefined): string | null {
  if (header === undefined) return null;
  const [scheme = '', ...rest] = header.trim().split(/\s+/);
  const credential = rest.join(' ');
  return credential === '' ? scheme : `${scheme} ${tokenFingerprint(credential)}`;
}

function queryOf(url: URL): Record<string, string | string[]> {
  const query: Record<string, string | string[]> = {};
  for (const key of new Set(url.searchParams.keys())) {
    const values = url.searchParams.getAll(key);
    query[key] = values.length === 1 ? values[0]! : values;
  }
  return query;
}

export function requestLogEntry(request: FastifyRequest, status: number): RequestLogEntry {
  const url = new URL(request.url, 'http://stand-in');
  const language = request.headers['accept-language'];
  return {
    time: new Date().toISOString(),
    method: request.method,
    path: url.pathname,
    query: queryOf(url),
    authorization: describeAuthorization(request.headers.authorization),
    accept_language: language === undefined ? null : String(language),
    status,
  };
}

const FORCEABLE_REFRESH_STATUSES = [200, 400, 401, 503];

function lifetime(body: Record<string, unknown>, field: string): number | undefined {
  const value = body[field];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'number' || !Number.isFinite(value) || value <= 0) throw invalidField(field);
  return value;
}

/** Controls for automated tests; mounted outside the API, and only when enabled. */
export async function testControlRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  // Callers need not remember whether these take a trailing slash.
  const route = (method: 'GET' | 'POST' | 'DELETE', url: string, handler: RouteHandlerMethod) => {
    for (const path of [url, `${url}/`]) app.route({ method, url: path, handler });
  };

  route('POST', '/reset', async (_request, reply) => {
    store.reset();
    return reply.code(204).send();
  });

  route('POST', '/token-lifetimes', async (request) => {
    const body = bodyOf(request);
    const access = lifetime(body, 'access_seconds');
    const refresh = lifetime(body, 'refresh_seconds');
    if (access === undefined && refresh === undefined) throw requiredField('access_seconds');
    if (access !== undefined) store.accessTtlSeconds = access;
    if (refresh !== undefined) store.refreshTtlSeconds = refresh;
    return { access_seconds: store.accessTtlSeconds, refresh_seconds: store.refreshTtlSeconds };
  });

  route('POST', '/refresh-mode', async (request) => {
    const status = bodyOf(request).status;
    if (typeof status !== 'number' || !FORCEABLE_REFRESH_STATUSES.includes(status)) {
      throw invalidField('status');
    }
    store.refreshStatus = status === 200 ? null : status;
    return { status };
  });

  route('GET', '/requests', async () => store.requestLog);

  route('DELETE', '/requests', async (_request, reply) => {
    store.requestLog.length = 0;
    return reply.code(204).send();
  });

  route('GET', '/password-reset-mail', async (request) => {
    const email = (request.query as Record<string, unknown>).email;
    if (typeof email !== 'string' || email === '') throw requiredField('email');
    const mail = store.resetMails.get(email.toLowerCase());
    if (!mail) throw notFound();
    return mail;
  });
}
