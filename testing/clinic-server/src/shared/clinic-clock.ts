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

/**
 * What the clock reads a zone with: its formatters and the offsets of its
 * days whose clocks do not change (else null), kept by day, since seeding
 * thousands of records asks for the same days again and again and each
 * reading of the wall clock is slow. A zone's rules do not change while the
 * process runs, so all of it is kept for every zone met: every reset of the
 * store sets the zone again and would otherwise start from nothing.
 */
interface ZoneReader {
  dayFormat: Intl.DateTimeFormat;
  wallFormat: Intl.DateTimeFormat;
  steadyOffsets: Map<string, number | null>;
}

const zoneReaders = new Map<string, ZoneReader>();

/** The reader of a zone, made on first use; throws RangeError for an unknown zone. */
function zoneReader(zone: string): ZoneReader {
  let reader = zoneReaders.get(zone);
  if (reader === undefined) {
    reader = { dayFormat: calendarDayFormat(zone), wallFormat: wallClockFormat(zone), steadyOffsets: new Map() };
    zoneReaders.set(zone, reader);
  }
  return reader;
}

let pinned: number | null = null;
let timeZone = DEFAULT_CLINIC_TIME_ZONE;
let { dayFormat, wallFormat, steadyOffsets } = zoneReader(timeZone);

function calendarDayFormat(zone: string): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat('en-CA', { timeZone: zone, year: 'numeric', month: '2-digit', day: '2-digit' });
}

function wallClockFormat(zone: string): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat('en-CA', {
    timeZone: zone,
    hourCycle: 'h23',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
  });
}

/** The clinic's wall clock at an instant, as numbers. */
function wallClockOf(instant: Date): { year: number; month: number; day: number; hour: number; minute: number; second: number } {
  const parts = Object.fromEntries(wallFormat.formatToParts(instant).map((part) => [part.type, Number(part.value)]));
  return { year: parts.year!, month: parts.month!, day: parts.day!, hour: parts.hour!, minute: parts.minute!, second: parts.second! };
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

/** The clinic's time of day (HH:MM:SS) at an instant. */
export function clinicTimeOf(instant: Date): string {
  const { hour, minute, second } = wallClockOf(instant);
  return [hour, minute, second].map((part) => String(part).padStart(2, '0')).join(':');
}

/**
 * The instant at which the clinic's clocks show `time` (HH:MM or HH:MM:SS)
 * on `day`. A wall time that a daylight-saving change skips is read with the
 * offset in force before the change.
 */
export function clinicInstant(day: string, time = '00:00:00'): Date {
  const [year, month, date] = day.split('-').map(Number) as [number, number, number];
  const [hour = 0, minute = 0, second = 0] = time.split(':').map(Number);
  const asUtc = Date.UTC(year, month - 1, date, hour, minute, second);
  const steady = steadyOffsetOn(day, Date.UTC(year, month - 1, date));
  return new Date(steady === null ? asUtc - offsetFor(asUtc) : asUtc - steady);
}

/** How far the clinic's wall clock is ahead of UTC at an instant, in milliseconds. */
function offsetAt(instant: number): number {
  const wall = wallClockOf(new Date(instant));
  return Date.UTC(wall.year, wall.month - 1, wall.day, wall.hour, wall.minute, wall.second) - instant;
}

/** The offset that turns a wall time (read as UTC) into its instant. */
function offsetFor(wallAsUtc: number): number {
  // Twice: the first guess may fall on the other side of an offset change.
  return offsetAt(wallAsUtc - offsetAt(wallAsUtc));
}

/** The offset of a day whose clocks do not change, else null. */
function steadyOffsetOn(day: string, midnightAsUtc: number): number | null {
  let offset = steadyOffsets.get(day);
  if (offset === undefined) {
    const first = offsetFor(midnightAsUtc);
    offset = offsetFor(midnightAsUtc + 86_399_000) === first ? first : null;
    steadyOffsets.set(day, offset);
  }
  return offset;
}

/** The calendar day `count` days after `day` (before it when negative). */
export function addDays(day: string, count: number): string {
  const [year, month, date] = day.split('-').map(Number) as [number, number, number];
  return new Date(Date.UTC(year, month - 1, date + count)).toISOString().slice(0, 10);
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

// Keeps nothing for a zone only checked: only a zone the clock is set to is kept.
export function isTimeZone(zone: string): boolean {
  if (zoneReaders.has(zone)) return true;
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
  ({ dayFormat, wallFormat, steadyOffsets } = zoneReader(zone));
  timeZone = zone;
}

export function resetClinicClock(): void {
  pinClinicClock(null);
  setClinicTimeZone(DEFAULT_CLINIC_TIME_ZONE);
}
