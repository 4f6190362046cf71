/**
 * The visitor log: who came in, whom they saw, when they left. The rules
 * here need no request: how the person visited is shown, which day a visit
 * belongs to, and the closing of visits left open at the end of a day.
 */
import { addDays, clinicDayOf, clinicInstant } from './clinic-clock.ts';
import { accountName } from './rules.ts';
import type { Account } from './seed.ts';

export const VISITOR_TYPES = ['patient_visit', 'companion', 'supplier', 'contractor', 'other'] as const;
export type VisitorType = (typeof VISITOR_TYPES)[number];

/** The longest text each field takes. */
export const VISIT_LIMITS = { visitor_name: 150, visitor_phone: 32, purpose: 255, visited_free_text: 150 } as const;

export interface Visit {
  id: number;
  clinic: number;
  visitor_name: string;
  visitor_phone: string;
  visitor_type: VisitorType;
  purpose: string;
  /** At most one of these three names the person visited. */
  visited_admission: number | null;
  visited_staff: number | null;
  visited_free_text: string;
  checked_in_at: string;
  checked_out_at: string | null;
  /** Closed by the end-of-day run, not by a check-out at the desk. */
  auto_closed: boolean;
}

export interface VisitData {
  visits: Map<number, Visit>;
}

/**
 * Whom the visitor came to see, as answers and exports show it: for an
 * admitted patient the location alone (`locate` names a hospital stay's; the
 * patient's name never leaves the server with it), else the staff member's
 * name or the free text.
 */
export function visitedDisplay(visit: Visit, locate: (stay: number) => string, accounts: ReadonlyMap<number, Account>): string {
  if (visit.visited_admission !== null) return locate(visit.visited_admission);
  if (visit.visited_staff !== null) {
    const staff = accounts.get(visit.visited_staff);
    return staff ? accountName(staff) : '';
  }
  return visit.visited_free_text;
}

/** The clinic day the visit began. */
export function visitDay(visit: Visit): string {
  return clinicDayOf(new Date(visit.checked_in_at));
}

/** The last second of a clinic day. */
export function endOfDay(day: string): Date {
  return new Date(clinicInstant(addDays(day, 1)).getTime() - 1000);
}

/**
 * The end-of-day run: every visit still open that began before `today` is
 * closed at the end of the day it began, marked as closed by the system.
 * Answers the visits it closed.
 */
export function closeOpenVisits(visits: Iterable<Visit>, today: string): Visit[] {
  const closed: Visit[] = [];
  for (const visit of visits) {
    if (visit.checked_out_at !== null) continue;
    const day = visitDay(visit);
    if (day >= today) continue;
    visit.checked_out_at = endOfDay(day).toISOString();
    visit.auto_closed = true;
    closed.push(visit);
  }
  return closed;
}
