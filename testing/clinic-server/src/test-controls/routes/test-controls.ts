import type { FastifyInstance, RouteHandlerMethod } from 'fastify';
import { invoiceRecord } from '../../billing/invoices.ts';
import { addNotifications, notificationRecord, unreadCountOf } from '../../notifications/notifications.ts';
import { bodyOf } from '../../shared/body.ts';
import {
  clinicNow,
  clinicTimeZone,
  clinicToday,
  isCalendarDate,
  isClinicClockPinned,
  isTimeZone,
  pinClinicClock,
  setClinicTimeZone,
} from '../../shared/clinic-clock.ts';
import type { AppContext } from '../../shared/context.ts';
import { invalidField, languageOf, notFound, requiredField } from '../../shared/errors.ts';
import { closeOpenVisits } from '../../visitors/visits.ts';

const FORCEABLE_REFRESH_STATUSES = [200, 400, 401, 503];
const FORCEABLE_METHODS = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE'];

function lifetime(body: Record<string, unknown>, field: string): number | undefined {
  const value = body[field];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'number' || !Number.isFinite(value) || value <= 0) throw invalidField(field);
  return value;
}

// A moment with its offset, so that it names one instant whatever the machine's zone.
const ISO_INSTANT = /^(\d{4}-\d{2}-\d{2})T([01]\d|2[0-3]):[0-5]\d(?::[0-5]\d(?:\.\d+)?)?(?:Z|[+-]\d{2}:\d{2})$/;

function clockInstant(value: unknown): Date | null {
  if (value === null) return null;
  const match = typeof value === 'string' ? ISO_INSTANT.exec(value) : null;
  // Checked before parsing, which would take February 30 for March 2.
  if (!match || !isCalendarDate(match[1]!)) throw invalidField('now');
  return new Date(value as string);
}

/** The clock members of a body, checked before anything changes: `now` (null for real time) and `time_zone`. */
function clockSettings(body: Record<string, unknown>): { now?: Date | null; timeZone?: string } {
  const zone = body.time_zone;
  if (zone !== undefined && (typeof zone !== 'string' || !isTimeZone(zone))) throw invalidField('time_zone');
  return { now: 'now' in body ? clockInstant(body.now) : undefined, timeZone: zone };
}

/** Controls for automated tests; mounted outside the API, and only when enabled. */
export async function testControlRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  // Callers need not remember whether these take a trailing slash.
  const route = (method: 'GET' | 'POST' | 'DELETE', url: string, handler: RouteHandlerMethod) => {
    for (const path of [url, `${url}/`]) app.route({ method, url: path, handler });
  };

  // With `now` and/or `time_zone`, the clinic clock is set as `/clock` sets
  // it before the demo data are laid: the appointments and visits around
  // that day rather than the real one.
  route('POST', '/reset', async (request, reply) => {
    store.reset(clockSettings(bodyOf(request)));
    return reply.code(204).send();
  });

  // The end-of-day run: visits still open from an earlier day close at the end of their day.
  route('POST', '/close-day', async () => ({ closed: closeOpenVisits(store.data.visits.values(), clinicToday()).length }));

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

  // The clinic's clock only: tokens keep real time.
  route('POST', '/clock', async (request) => {
    const body = bodyOf(request);
    if (!('now' in body) && !('time_zone' in body)) throw requiredField('now');
    const { now, timeZone } = clockSettings(body);
    if (timeZone !== undefined) setClinicTimeZone(timeZone);
    if (now !== undefined) pinClinicClock(now);
    return { now: clinicNow().toISOString(), pinned: isClinicClockPinned(), time_zone: clinicTimeZone(), today: clinicToday() };
  });

  // Every call of `method` to `path` (under the API, query aside) answers `status` and `body` until cleared or reset;
  // with `once`, only the next such call does.
  route('POST', '/force-answer', async (request) => {
    const body = bodyOf(request);
    const method = body.method;
    if (typeof method !== 'string' || !FORCEABLE_METHODS.includes(method.toUpperCase())) throw invalidField('method');
    const path = body.path;
    if (typeof path !== 'string' || !path.startsWith('/')) throw invalidField('path');
    const status = body.status;
    if (typeof status !== 'number' || !Number.isInteger(status) || status < 200 || status > 599) throw invalidField('status');
    const once = body.once ?? false;
    if (typeof once !== 'boolean') throw invalidField('once');
    const call = `${method.toUpperCase()} ${path}`;
    store.forcedAnswers.set(call, { status, body: body.body ?? null, once });
    return { call, status, once };
  });

  route('DELETE', '/force-answer', async (_request, reply) => {
    store.forcedAnswers.clear();
    return reply.code(204).send();
  });

  // The dashboard's figures answer `stats` as given (any shape, to try the client's edges) until null or a reset.
  route('POST', '/dashboard-stats', async (request) => {
    const stats = bodyOf(request).stats;
    if (stats === undefined) throw requiredField('stats');
    store.fixedDashboardStats = stats;
    return { stats };
  });

  route('GET', '/requests', async () => store.requestLog);

  route('DELETE', '/requests', async (_request, reply) => {
    store.requestLog.length = 0;
    return reply.code(204).send();
  });

  // What the server billed by itself: the patient's invoices with their lines.
  route('GET', '/invoices', async (request) => {
    const raw = (request.query as Record<string, unknown>).patient;
    if (typeof raw !== 'string' || raw === '') throw requiredField('patient');
    const patient = store.data.patients.get(Number(raw));
    if (!/^\d+$/.test(raw) || !patient) throw notFound();
    return [...store.data.invoices.values()]
      .filter((invoice) => invoice.patient === patient.id)
      .map((invoice) => invoiceRecord(store.data, invoice, patient));
  });

  const accountNamed = (username: unknown) => {
    if (typeof username !== 'string' || username === '') throw requiredField('username');
    const account = [...store.data.accounts.values()].find((candidate) => candidate.username === username);
    if (!account || account.clinic === null) throw notFound();
    return account;
  };

  // The notifications the server announced to an account since the reset (the demo ones aside), oldest first, in the request's language (the account's without one).
  route('GET', '/notifications', async (request) => {
    const account = accountNamed((request.query as Record<string, unknown>).username);
    const lang = request.headers['accept-language'] === undefined ? account.language : languageOf(request);
    return store.data.notifications
      .filter((notification) => notification.recipient === account.id && notification.id > store.seededNotifications)
      .map((notification) => notificationRecord(notification, lang));
  });

  // `count` new notifications for `username`, the newest first and newer than any before; with `replace`, its
  // earlier ones go first; `is_read` true adds them read.
  route('POST', '/notifications', async (request) => {
    const body = bodyOf(request);
    const account = accountNamed(body.username);
    const count = body.count;
    if (typeof count !== 'number' || !Number.isInteger(count) || count < 0 || count > 100_000) throw invalidField('count');
    const replace = body.replace ?? false;
    if (typeof replace !== 'boolean') throw invalidField('replace');
    const isRead = body.is_read ?? false;
    if (typeof isRead !== 'boolean') throw invalidField('is_read');
    if (replace) store.data.notifications = store.data.notifications.filter((notification) => notification.recipient !== account.id);
    const newest = store.data.notifications.reduce((latest, notification) => Math.max(latest, Date.parse(notification.created_at)), 0);
    addNotifications(store.data, account, count, { now: new Date(Math.max(clinicNow().getTime(), newest + 60_000 * count)), is_read: isRead });
    return { unread_count: unreadCountOf(store.data, account) };
  });

  route('GET', '/activation-mail', async (request) => {
    const email = (request.query as Record<string, unknown>).email;
    if (typeof email !== 'string' || email === '') throw requiredField('email');
    const mail = store.activationMails.get(email.trim().toLowerCase());
    if (!mail) throw notFound();
    return mail;
  });

  route('GET', '/password-reset-mail', async (request) => {
    const email = (request.query as Record<string, unknown>).email;
    if (typeof email !== 'string' || email === '') throw requiredField('email');
    const mail = store.resetMails.get(email.toLowerCase());
    if (!mail) throw notFound();
    return mail;
  });
}
