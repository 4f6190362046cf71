import type { FastifyInstance } from 'fastify';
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
import { invalidField, requiredField } from '../../shared/errors.ts';
import { closeOpenVisits } from '../../visitors/visits.ts';
import { controlRoute } from './control-route.ts';

const FORCEABLE_REFRESH_STATUSES = [200, 400, 401, 503];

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

/** The server's state as a test sets it: a fresh seeding, the clinic's clock, token lifetimes, the refresh answer, the day's end. */
export async function serverStateRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const route = controlRoute(app);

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
}
