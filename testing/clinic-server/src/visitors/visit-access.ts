/** Visits as the routes reach them: the body's checks, the list's filters, the JSON shape. */
import type { FastifyRequest } from 'fastify';
import { stayLocation } from '../hospitalization/hospitalization.ts';
import type { Account } from '../model/accounts.ts';
import { type Visit, VISIT_LIMITS, VISITOR_TYPES } from '../model/visits.ts';
import { optionalText, requiredChoice } from '../shared/body.ts';
import { addDays, clinicInstant } from '../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../shared/context.ts';
import { invalidField, refused, requiredField } from '../shared/errors.ts';
import { choiceParam, dayParam, flagParam, latestFirst, textParam } from '../shared/paging.ts';
import { bySearch, clinicRecordById, FRONT_DESK_ROLES, holds, ofClinic, requireRole, STAFF_ROLES } from '../shared/rules.ts';
import { visitedDisplay } from './visits.ts';

export const TARGETS_LIMIT = 10;

export type VisitFields = Pick<
  Visit,
  'visitor_name' | 'visitor_phone' | 'visitor_type' | 'purpose' | 'visited_admission' | 'visited_staff' | 'visited_free_text'
>;

export const VISITED_KEYS = ['visited_admission', 'visited_staff', 'visited_free_text'] as const;

export function limited(body: Record<string, unknown>, field: keyof typeof VISIT_LIMITS, required: boolean): string {
  const value = optionalText(body, field);
  if (required && value.trim() === '') throw requiredField(field);
  if (value.length > VISIT_LIMITS[field]) throw invalidField(field, 'max_length', { max: VISIT_LIMITS[field] });
  return value;
}

export function optionalId(body: Record<string, unknown>, field: string): number | null {
  const value = body[field];
  if (value === undefined || value === null) return null;
  if (typeof value !== 'number' || !Number.isInteger(value)) throw invalidField(field, 'invalid_choice');
  return value;
}

export function visitAccess(context: AppContext) {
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
    return rows.sort(latestFirst('checked_in_at'));
  };

  const visitOf = (request: FastifyRequest<{ Params: { id: string } }>): Visit => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    return clinicRecordById(account, store.data.visits, request.params.id);
  };
  return { locate, visitRecord, isStaff, visitFields, filtered, visitOf };
}
