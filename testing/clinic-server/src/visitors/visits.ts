/**
 * The visitor log: who came in, whom they saw, when they left. The rules
 * here need no request: how the person visited is shown, which day a visit
 * belongs to, and the closing of visits left open at the end of a day.
 */
import type { Account } from '../model/accounts.ts';
import type { Visit } from '../model/visits.ts';
import { addDays, clinicDayOf, clinicInstant } from '../shared/clinic-clock.ts';
import { accountName } from '../shared/rules.ts';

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
