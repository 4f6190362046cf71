import { APPOINTMENT_TABLE_TONES, Appointment } from '../../records/appointment';
import { ToneTable } from '../../core/labels/status-tone';

/** A patient may cancel online only this long before the appointment; later, the clinic must be called. */
export const CANCELLATION_DEADLINE_HOURS = 24;

/** The portal's chips read as the appointment table's: confirmed is news, completed is done. */
export const PORTAL_APPOINTMENT_TONES: ToneTable = APPOINTMENT_TABLE_TONES;

const HOUR_MS = 3_600_000;

/** The appointment's start as a local moment; an unreadable day or time gives an invalid date. */
function startOf(appointment: Pick<Appointment, 'date' | 'time'>): Date {
  return new Date(`${appointment.date}T${appointment.time}`);
}

/**
 * Whether the patient may still cancel: the appointment is pending or
 * confirmed and starts strictly more than the deadline after `now`.
 * Exactly at the deadline is too late, and so is a start that cannot be read.
 */
export function isCancellable(appointment: Pick<Appointment, 'status' | 'date' | 'time'>, now: Date): boolean {
  if (appointment.status !== 'pending' && appointment.status !== 'confirmed') {
    return false;
  }
  const start = startOf(appointment).getTime();
  return Number.isFinite(start) && start > now.getTime() + CANCELLATION_DEADLINE_HOURS * HOUR_MS;
}

/** The card's first line: the day and the time as the server sends them. */
export function appointmentWhen(appointment: Pick<Appointment, 'date' | 'time'>): string {
  return `${appointment.date} · ${appointment.time}`;
}

/** The booking dialog's model. */
export interface PortalBookingModel {
  doctor: number | null;
  date: Date | null;
  /** As the time input gives it. */
  time: string;
  reason: string;
}

/** What a booking sends: never a patient, the server takes the signed-in one. */
export interface PortalBookingBody {
  doctor: number;
  date: string;
  time: string;
  reason: string;
}

export function emptyBookingModel(): PortalBookingModel {
  return { doctor: null, date: null, time: '', reason: '' };
}
