import type { FastifyRequest } from 'fastify';
import type { AppContext } from './context.ts';
import { forbidden, unauthorized } from './errors.ts';
import { TokenError } from './tokens.ts';

/**
 * Calls are named "METHOD /path/" as their routes are declared under the
 * API prefix, with `:id` for a path parameter.
 */

/** The calls answered without an access token. */
export const PUBLIC_CALLS: ReadonlySet<string> = new Set([
  'POST /auth/token/',
  'POST /auth/token/refresh/',
  // A new clinic and its first administrator, who has no account yet.
  'POST /accounts/clinics/register/',
  'POST /auth/logout/',
  'POST /accounts/password/reset/',
  'POST /accounts/password/reset/confirm/',
  // A patient activates his or her portal account before having one.
  'POST /accounts/patient/activation/request/',
  'POST /accounts/patient/activation/verify/',
]);

/**
 * The calls open to an account holding the patient role: its own account
 * and the portal's pages. Any other call, a new staff route included,
 * answers such an account 403 before its handler runs; each handler listed
 * here scopes its answer to the caller's own patient record (`ownPatient`).
 */
export const PORTAL_CALLS: ReadonlySet<string> = new Set([
  'GET /accounts/me/',
  'PATCH /accounts/me/',
  'POST /accounts/me/photo/',
  'DELETE /accounts/me/photo/',
  'POST /accounts/me/password/',
  // The patient's own appointments: the list, a booking, a cancellation.
  'GET /appointments/',
  'POST /appointments/',
  'POST /appointments/:id/cancel/',
  // The doctors to book with: active ones, by name only.
  'GET /doctors/',
  // The patient's own validated prescriptions and their PDFs.
  'GET /prescriptions/',
  'GET /prescriptions/:id/pdf/',
  // The patient's own medical record.
  'GET /medical-records/',
  // The patient's own invoices and their PDFs.
  'GET /billing/',
  'GET /billing/:id/',
  'GET /billing/:id/pdf/',
  // The patient's own validated laboratory results, their reports and attachments.
  'GET /laboratory/orders/',
  'GET /laboratory/orders/:id/',
  'GET /laboratory/orders/:id/pdf/',
  'GET /laboratory/orders/:id/items/:item/attachment/',
]);

export function callName(method: string, url: string, prefix: string): string {
  // HEAD is answered by the GET route.
  return `${method === 'HEAD' ? 'GET' : method} ${url.startsWith(prefix) ? url.slice(prefix.length) : url}`;
}

/**
 * Runs before every API handler. Only a missing or unusable access token
 * answers 401: the client takes a 401 as "renew the token and retry", so no
 * other failure may use it.
 */
export function gate(context: AppContext, prefix: string) {
  return async (request: FastifyRequest): Promise<void> => {
    const call = callName(request.method, request.routeOptions.url ?? '', prefix);
    if (PUBLIC_CALLS.has(call)) return;
    request.account = await bearerAccount(context, request.headers.authorization);
    if (request.account.roles.includes('patient') && !PORTAL_CALLS.has(call)) throw forbidden();
  };
}

async function bearerAccount(context: AppContext, header: string | undefined) {
  if (header === undefined || header === '') throw unauthorized('not_authenticated');
  const match = /^Bearer(?:\s+(\S+))?\s*$/i.exec(header);
  if (!match) throw unauthorized('not_authenticated');
  if (match[1] === undefined) throw unauthorized('token_not_valid');
  try {
    return (await context.tokens.verify(match[1], 'access')).account;
  } catch (error) {
    if (error instanceof TokenError) throw unauthorized('token_not_valid');
    throw error;
  }
}
