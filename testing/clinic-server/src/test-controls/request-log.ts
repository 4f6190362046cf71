/** What the request log keeps of a call: never a credential, only its fingerprint. */
import { createHash } from 'node:crypto';
import type { FastifyRequest } from 'fastify';
import type { RequestLogEntry } from '../model/store.ts';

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
