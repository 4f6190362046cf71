/**
 * The clinic's clock: what "now" and "today" mean for clinic data (dates of
 * birth, registration years, invoice and document dates, emergency access).
 * It is separate from the clock of the tokens, so a test can move the clinic
 * to another day without making every session expire.
 *
 * "Today" is the calendar day in the clinic's own time zone, never the UTC
 * day: in a clinic at UTC+3, 22:30 UTC on the 1st is already the 2nd.
 *
 * The stand-in serves one clinic, so one clock serves the process; a reset
 * of the store puts it back on real time in the demo clinic's zone.
 */

/** Dakar keeps UTC all year. */
export const DEFAULT_CLINIC_TIME_ZONE = 'Africa/Dakar';

let pinned: number | null = null;
let timeZone = DEFAULT_CLINIC_TIME_ZONE;
let dayFormat = calendarDayFormat(timeZone);

function calendarDayFormat(zone: string): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat('en-CA', { timeZone: zone, year: 'numeric', month: '2-digit', day: '2-digit' });
}

/** The current instant for clinic data: the pinned one, else real time. */
export function clinicNow(): Date {
  return new Date(pinned ?? Date.now());
}

/** The clinic's calendar day (YYYY-MM-DD) of an instant. */
export function clinicDayOf(instant: Date): string {
  const parts = Object.fromEntries(dayFormat.formatToParts(instant).map((part) => [part.type, part.value]));
  return `${parts.year}-${parts.month}-${parts.day}`;
}

/** Today (YYYY-MM-DD) in the clinic's time zone. */
export function clinicToday(): string {
  return clinicDayOf(clinicNow());
}

export function isClinicClockPinned(): boolean {
  return pinned !== null;
}

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** A YYYY-MM-DD day that exists: "2023-02-29" does not. */
export function isCalendarDate(text: string): boolean {
  const match = ISO_DATE.exec(text);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

export function clinicTimeZone(): string {
  return timeZone;
}

export function isTimeZone(zone: string): boolean {
  try {
    calendarDayFormat(zone);
    return true;
  } catch {
    return false;
  }
}

/** Stops the clinic's clock at `now`, or lets it follow real time again with null. */
export function pinClinicClock(now: Date | null): void {
  pinned = now === null ? null : now.getTime();
}

/** An IANA zone name such as "Africa/Dakar" or "Asia/Riyadh". */
export function setClinicTimeZone(zone: string): void {
  if (!isTimeZone(zone)) throw new RangeError(`unknown time zone "${zone}"`);
  dayFormat = calendarDayFormat(zone);
  timeZone = zone;
}

export function resetClinicClock(): void {
  pinClinicClock(null);
  setClinicTimeZone(DEFAULT_CLINIC_TIME_ZONE);
}
