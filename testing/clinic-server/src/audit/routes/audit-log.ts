import type { FastifyInstance, FastifyReply, FastifyRequest } from 'fastify';
import { auditedCall, auditEntries, auditRecord, recordAudit } from '../audit.ts';
import { AUDIT_ACTIONS } from '../../model/audit.ts';
import { addDays, clinicInstant, isCalendarDate } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField } from '../../shared/errors.ts';
import { callName } from '../../shared/gate.ts';
import { choiceParam, paginate, textParam } from '../../shared/paging.ts';
import { CLINIC_ADMIN, requireRole } from '../../shared/rules.ts';

const INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:\d{2})$/;

/**
 * A bound of `created_at`: a clinic day (the "to" bound then takes in that
 * whole day) or an instant with its offset; null when absent.
 */
function bound(request: FastifyRequest, name: string, end: boolean): number | null {
  const value = textParam(request, name);
  if (value === '') return null;
  if (isCalendarDate(value)) return end ? clinicInstant(addDays(value, 1)).getTime() - 1 : clinicInstant(value).getTime();
  if (INSTANT.test(value) && isCalendarDate(value.slice(0, 10)) && !Number.isNaN(Date.parse(value))) return Date.parse(value);
  throw invalidField(name, 'invalid_date');
}

/** The journal, for the administrator only. */
export async function auditLogRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  app.get('/audit-log/', async (request) => {
    const account = signedIn(request);
    requireRole(account, CLINIC_ADMIN);
    const rows = auditEntries(context.store.data.auditEntries, {
      clinic: account.clinic!,
      action: choiceParam(request, 'action', AUDIT_ACTIONS),
      search: textParam(request, 'search'),
      from: bound(request, 'created_at__gte', false),
      to: bound(request, 'created_at__lte', true),
    });
    return paginate(request, rows, auditRecord);
  });
}

function answerId(payload: unknown): number | string | null {
  const text = typeof payload === 'string' ? payload : Buffer.isBuffer(payload) ? payload.toString() : null;
  if (text === null || !text.startsWith('{')) return null;
  try {
    const id = (JSON.parse(text) as { id?: unknown }).id;
    return typeof id === 'number' || typeof id === 'string' ? id : null;
  } catch {
    return null;
  }
}

/**
 * Writes the journal entry of every successful call that makes one (see
 * `auditedCall`), once its answer is ready: a refused call writes nothing.
 */
export function auditWrites(context: AppContext, prefix: string) {
  return async (request: FastifyRequest, reply: FastifyReply, payload: unknown): Promise<unknown> => {
    const account = request.account;
    if (account === null || reply.statusCode >= 300) return payload;
    const route = callName(request.method, request.routeOptions.url ?? '', prefix);
    const [method = '', path = ''] = route.split(' ');
    const audited = auditedCall(method, path);
    if (audited === null) return payload;
    let objectId: number | string | null;
    if (audited.id === 'answer') objectId = answerId(payload);
    else if (audited.id === 'self') objectId = account.id;
    else if (audited.id === 'none') objectId = '';
    else {
      const raw = (request.params as Record<string, string>)[audited.id.param] ?? '';
      objectId = /^\d+$/.test(raw) ? Number(raw) : raw;
    }
    recordAudit(context.store.data, account, audited.action, audited.model, objectId ?? '');
    return payload;
  };
}
