/** The visitor log: the list, a check-in, the export, one visit, its correction on the day and the check-out. */
import type { FastifyInstance } from 'fastify';
import type { Visit } from '../../model/visits.ts';
import { bodyOf } from '../../shared/body.ts';
import { clinicNow, clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { toCsv } from '../../shared/csv.ts';
import { sendCsv } from '../../shared/downloads.ts';
import { refused } from '../../shared/errors.ts';
import { paginate } from '../../shared/paging.ts';
import { FRONT_DESK_ROLES, requireRole } from '../../shared/rules.ts';
import { visitAccess, VISITED_KEYS } from '../visit-access.ts';
import { visitDay, visitedDisplay } from '../visits.ts';

export async function visitorRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { locate, visitRecord, visitFields, filtered, visitOf } = visitAccess(context);

  app.get('/visitors/', async (request) => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    return paginate(request, filtered(request, account), visitRecord);
  });

  app.post('/visitors/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    const fields = visitFields(account, bodyOf(request));
    const id = Math.max(0, ...store.data.visits.keys()) + 1;
    const visit: Visit = { id, clinic: account.clinic!, ...fields, checked_in_at: clinicNow().toISOString(), checked_out_at: null, auto_closed: false };
    store.data.visits.set(id, visit);
    return reply.code(201).send(visitRecord(visit));
  });

  app.get('/visitors/export/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, ['clinic_admin']);
    const csv = toCsv(
      ['visitor_name', 'visitor_phone', 'visitor_type', 'purpose', 'visited', 'checked_in_at', 'checked_out_at', 'auto_closed'],
      filtered(request, account).map((visit) => [
        visit.visitor_name,
        visit.visitor_phone,
        visit.visitor_type,
        visit.purpose,
        visitedDisplay(visit, locate, store.data.accounts),
        visit.checked_in_at,
        visit.checked_out_at ?? '',
        visit.auto_closed,
      ]),
    );
    return sendCsv(reply, csv, 'visitor-log.csv');
  });

  app.get<{ Params: { id: string } }>('/visitors/:id/', async (request) => visitRecord(visitOf(request)));

  app.patch<{ Params: { id: string } }>('/visitors/:id/', async (request) => {
    const account = signedIn(request);
    const visit = visitOf(request);
    // A day's log is closed with the day.
    if (visitDay(visit) !== clinicToday()) throw refused('visit_not_today');
    const body = bodyOf(request);
    // Members left out keep their value; naming one person visited replaces the other two.
    const current: Record<string, unknown> = visitRecord(visit);
    if (VISITED_KEYS.some((key) => key in body)) for (const key of VISITED_KEYS) current[key] = null;
    Object.assign(visit, visitFields(account, { ...current, ...body }));
    return visitRecord(visit);
  });

  app.post<{ Params: { id: string } }>('/visitors/:id/check-out/', async (request) => {
    const visit = visitOf(request);
    if (visit.checked_out_at !== null) throw refused('already_checked_out');
    visit.checked_out_at = clinicNow().toISOString();
    return visitRecord(visit);
  });
}
