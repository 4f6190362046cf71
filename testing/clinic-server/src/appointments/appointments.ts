/**
 * Appointments: the record, its statuses, and the rules on it that need no
 * request: who sees and who may change an appointment, which status moves
 * exist, when two appointments clash, and how each day's queues number the
 * patients who arrive.
 */
import type { Account, Role } from '../model/accounts.ts';
import type { Appointment, AppointmentStatus } from '../model/appointments.ts';
import type { Doctor } from '../model/doctors.ts';
import type { Lang } from '../model/language.ts';
import { FRONT_DESK_ROLES, holds, restrictedToOwnPatients } from '../shared/rules.ts';

/** Statuses an appointment never leaves. */
export const TERMINAL_STATUSES: ReadonlySet<AppointmentStatus> = new Set(['completed', 'cancelled', 'no_show']);

/** Who books, edits, moves and checks in appointments. */
export const APPOINTMENT_MANAGERS: readonly Role[] = ['doctor', 'secretary', 'clinic_admin'];

export function isTerminal(appointment: Appointment): boolean {
  return TERMINAL_STATUSES.has(appointment.status);
}

/** The moves the staff make: pending → confirmed, and either open status → completed, no-show or cancelled. */
export function mayMove(from: AppointmentStatus, to: AppointmentStatus): boolean {
  if (TERMINAL_STATUSES.has(from)) return false;
  return to === 'confirmed' ? from === 'pending' : TERMINAL_STATUSES.has(to);
}

/**
 * A doctor with no other staff role sees the appointments booked with him
 * or her and those of the department still waiting for a doctor; everyone
 * else on the staff sees the whole clinic's.
 */
export function seesAppointment(account: Account, appointment: Appointment, doctors: ReadonlyMap<number, Doctor>): boolean {
  if (appointment.clinic !== account.clinic) return false;
  if (!restrictedToOwnPatients(account)) return true;
  if (account.doctor_id === null) return false;
  if (appointment.doctor !== null) return appointment.doctor === account.doctor_id;
  const department = doctors.get(account.doctor_id)?.department ?? null;
  return department !== null && appointment.department === department;
}

/** Editing, status moves and check-in: the front desk on any appointment, a doctor on an assigned one. */
export function mayChange(account: Account, appointment: Appointment): boolean {
  return holds(account, APPOINTMENT_MANAGERS) && (holds(account, FRONT_DESK_ROLES) || appointment.doctor !== null);
}

const TIME = /^([01]\d|2[0-3]):([0-5]\d)(?::([0-5]\d))?$/;

/** "9:05" is refused; "09:05" and "09:05:30" give "09:05:00" and "09:05:30". */
export function parseTime(text: string): string | null {
  const match = TIME.exec(text);
  return match ? `${match[1]}:${match[2]}:${match[3] ?? '00'}` : null;
}

/** A cancelled or missed appointment no longer holds its time. */
const FREES_ITS_TIME: ReadonlySet<AppointmentStatus> = new Set(['cancelled', 'no_show']);

export type Clash = 'patient_busy' | 'doctor_busy';

/**
 * Whether `candidate` would put its patient or its doctor in two places in
 * the same minute. `candidate.id` is left out, so an edit does not clash
 * with the appointment it changes.
 */
export function clashOf(
  appointments: Iterable<Appointment>,
  candidate: Pick<Appointment, 'id' | 'clinic' | 'patient' | 'doctor' | 'date' | 'time'>,
): Clash | null {
  const minute = candidate.time.slice(0, 5);
  let clash: Clash | null = null;
  for (const other of appointments) {
    if (other.id === candidate.id || other.clinic !== candidate.clinic || other.date !== candidate.date) continue;
    if (FREES_ITS_TIME.has(other.status) || other.time.slice(0, 5) !== minute) continue;
    if (other.patient === candidate.patient) return 'patient_busy';
    if (candidate.doctor !== null && other.doctor === candidate.doctor) clash = 'doctor_busy';
  }
  return clash;
}

function queueKey(clinic: number, day: string, department: number | null): string {
  return `${clinic}/${day}/${department ?? 'general'}`;
}

/** The next number of the day's queue of the department, or of the general queue; every queue starts at 1 each day. */
export function takeQueueNumber(queueNumbers: Map<string, number>, clinic: number, day: string, department: number | null): number {
  const key = queueKey(clinic, day, department);
  const number = (queueNumbers.get(key) ?? 0) + 1;
  queueNumbers.set(key, number);
  return number;
}

export function ticketNumber(id: number): string {
  return `RDV-${String(id).padStart(6, '0')}`;
}

const QUEUE_TEXTS = {
  fr: { general: 'Générale', number: 'N°' },
  en: { general: 'General', number: 'No.' },
} as const;

/** "Cardiologie — N° 007" or "Générale — N° 012"; the bare ticket number when no queue number was given. */
export function queueText(appointment: Appointment, departmentName: string | null, lang: Lang): string {
  if (appointment.queue_number === null) return appointment.ticket_number;
  const t = QUEUE_TEXTS[lang];
  return `${departmentName ?? t.general} — ${t.number} ${String(appointment.queue_number).padStart(3, '0')}`;
}
