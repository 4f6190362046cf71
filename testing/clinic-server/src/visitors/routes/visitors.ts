import type { FastifyInstance, FastifyRequest } from 'fastify';
import { stayLocation } from '../../hospitalization/hospitalization.ts';
import type { Account } from '../../model/accounts.ts';
import { type Visit, VISIT_LIMITS, VISITOR_TYPES } from '../../model/visits.ts';
import { bodyOf, optionalText, requiredChoice } from '../../shared/body.ts';
import { addDays, clinicInstant, clinicNow, clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { toCsv } from '../../shared/csv.ts';
import { sendCsv } from '../../shared/downloads.ts';
import { invalidField, refused, requiredField } from '../../shared/errors.ts';
import { choiceParam, dayParam, flagParam, paginate, textParam } from '../../shared/paging.ts';
import {
  accountName,
  bySearch,
  clinicRecordById,
  FRONT_DESK_ROLES,
  holds,
  ofClinic,
  requireRole,
  STAFF_ROLES,
} from '../../shared/rules.ts';
import { visitDay, visitedDisplay } from '../visits.ts';

/** Targets offered in each group of the search. */
const TARGETS_LIMIT = 10;

type VisitFields = Pick<
  Visit,
  'visitor_name' | 'visitor_phone' | 'visitor_type' | 'purpose' | 'visited_admission' | 'visited_staff' | 'visited_free_text'
>;

const VISITED_KEYS = ['visited_admission', 'visited_staff', 'visited_free_text'] as const;

function limited(body: Record<string, unknown>, field: keyof typeof VISIT_LIMITS, required: boolean): string {
  const value = optionalText(body, field);
  if (required && value.trim() === '') throw requiredField(field);
  if (value.length > VISIT_LIMITS[field]) throw invalidField(field, 'max_length', { max: VISIT_LIMITS[field] });
  return value;
}

function optionalId(body: Record<string, unknown>, field: string): number | null {
  const value = body[field];
  if (value === undefined || value === null) return null;
  if (typeof value !== 'number' || !Number.isInteger(value)) throw invalidField(field, 'invalid_choice');
  return value;
}

/** The receptionists' resource; the export is the administrator's alone. */
export async function visitorRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const locate = (stay: number): string => {
    const found = store.data.stays.get(stay);
    return found ? stayLocation(store.data, found) : '';
  };

  const visitRecord = (visit: Visit) => ({
    id: visit.id,
    visitor_name: visit.visitor_name,
    visitor_phone: visit.visitor_phone,
    visitor_type: visit.visitor_type,
    purpose: visit.purpose,
    visited_admission: visit.visited_admission,
    visited_staff: visit.visited_staff,
    visited_free_text: visit.visited_free_text,
    visited_display: visitedDisplay(visit, locate, store.data.accounts),
    checked_in_at: visit.checked_in_at,
    checked_out_at: visit.checked_out_at,
    is_present: visit.checked_out_at === null,
    auto_closed: visit.auto_closed,
  });

  const isStaff = (account: Account, clinic: number | null) => account.clinic === clinic && account.is_active && holds(account, STAFF_ROLES);

  /** The body of a check-in or a correction; the person visited must exist in the clinic now. */
  const visitFields = (account: Account, body: Record<string, unknown>): VisitFields => {
    const visitor_name = limited(body, 'visitor_name', true);
    const visitor_phone = limited(body, 'visitor_phone', false);
    const visitor_type = requiredChoice(body, 'visitor_type', VISITOR_TYPES);
    const purpose = limited(body, 'purpose', true);
    const visited_admission = optionalId(body, 'visited_admission');
    const visited_staff = optionalId(body, 'visited_staff');
    const visited_free_text = limited(body, 'visited_free_text', false);
    const named = [visited_admission !== null, visited_staff !== null, visited_free_text.trim() !== ''].filter(Boolean).length;
    if (named > 1) throw refused('one_visited_only');
    if (visited_admission !== null) {
      const stay = store.data.stays.get(visited_admission);
      if (!stay || stay.clinic !== account.clinic || stay.status !== 'admitted') {
        throw invalidField('visited_admission', 'unknown_visit_target');
      }
    }
    if (visited_staff !== null) {
      const staff = store.account(visited_staff);
      if (!staff || !isStaff(staff, account.clinic)) throw invalidField('visited_staff', 'unknown_visit_target');
    }
    return {
      visitor_name,
      visitor_phone,
      visitor_type,
      purpose,
      visited_admission,
      visited_staff,
      visited_free_text: visited_free_text.trim() === '' ? '' : visited_free_text,
    };
  };

  /** The visits of the list's filters, the latest check-in first. */
  const filtered = (request: FastifyRequest, account: Account): Visit[] => {
    let rows = ofClinic(account, store.data.visits.values());
    const present = flagParam(request, 'present');
    if (present !== null) rows = rows.filter((visit) => (visit.checked_out_at === null) === present);
    const type = choiceParam(request, 'visitor_type', VISITOR_TYPES);
    if (type !== null) rows = rows.filter((visit) => visit.visitor_type === type);
    // Days are the clinic's: a visit belongs to the day of its check-in.
    const from = dayParam(request, 'date_from');
    if (from !== null) {
      const start = clinicInstant(from).getTime();
      rows = rows.filter((visit) => Date.parse(visit.checked_in_at) >= start);
    }
    const to = dayParam(request, 'date_to');
    if (to !== null) {
      const end = clinicInstant(addDays(to, 1)).getTime();
      rows = rows.filter((visit) => Date.parse(visit.checked_in_at) < end);
    }
    rows = bySearch(rows, textParam(request, 'search'), (visit) => ({ texts: [visit.visitor_name, visit.purpose], phones: [visit.visitor_phone] }));
    return rows.sort((a, b) => (a.checked_in_at < b.checked_in_at ? 1 : a.checked_in_at > b.checked_in_at ? -1 : b.id - a.id));
  };

  const visitOf = (request: FastifyRequest<{ Params: { id: string } }>): Visit => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    return clinicRecordById(account, store.data.visits, request.params.id);
  };

  app.get('/visitors/', async (request) => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    const page = paginate(request, filtered(request, account));
    return { ...page, results: page.results.map(visitRecord) };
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

  // Both before the `{id}` routes, as the real server routes them.
  app.get('/visitors/targets/', async (request) => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    const search = textParam(request, 'search');
    // Found by the patient's name or number as well as the place, but only the place is answered.
    const stays = ofClinic(account, store.data.stays.values())
      .filter((stay) => stay.status === 'admitted')
      .map((stay) => ({ id: stay.id, patient: stay.patient, location: locate(stay.id) }));
    const admissions = bySearch(stays, search, (stay) => {
      const patient = store.data.patients.get(stay.patient);
      return { texts: [stay.location, patient?.first_name ?? '', patient?.last_name ?? '', patient?.patient_number ?? ''] };
    })
      .sort((a, b) => a.location.localeCompare(b.location, 'fr') || a.id - b.id)
      .slice(0, TARGETS_LIMIT)
      .map((stay) => ({ id: stay.id, label: stay.location }));
    const colleagues = [...store.data.accounts.values()].filter((other) => isStaff(other, account.clinic));
    const staff = bySearch(colleagues, search, (other) => ({ texts: [other.first_name, other.last_name, other.username] }))
      .map((other) => ({ id: other.id, label: accountName(other) }))
      .sort((a, b) => a.label.localeCompare(b.label, 'fr') || a.id - b.id)
      .slice(0, TARGETS_LIMIT);
    return { admissions, staff };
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
