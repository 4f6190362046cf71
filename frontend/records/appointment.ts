import { booleanAttribute } from '@angular/core';
import { translate } from '@jsverse/transloco';

import { parseIsoDate, toIsoDate } from '../core/dates/iso-date';
import { labelMap } from '../core/labels/label-map';
import { ToneTable } from '../core/labels/status-tone';
import { QueryValue } from '../core/lists/api-resource';
import { listParams } from '../core/lists/list-navigation';

/** The key order is the order of the status filter's options. */
export const APPOINTMENT_STATUSES = ['pending', 'confirmed', 'completed', 'cancelled', 'no_show'] as const;
export type AppointmentStatus = (typeof APPOINTMENT_STATUSES)[number];

export const APPOINTMENT_STATUS_LABELS = labelMap('labels.appointmentStatus', APPOINTMENT_STATUSES);

/** Nothing changes an appointment in these any more. */
export const TERMINAL_APPOINTMENT_STATUSES: ReadonlySet<string> = new Set<AppointmentStatus>(['completed', 'cancelled', 'no_show']);

/**
 * The chips of the appointment table. The record cards take the shared
 * tones instead, where confirmed is green and completed blue.
 */
export const APPOINTMENT_TABLE_TONES: ToneTable = {
  pending: 'warning',
  confirmed: 'info',
  completed: 'success',
  cancelled: 'error',
  no_show: 'error',
};

/** An appointment as the appointment resource answers it. */
export interface Appointment {
  id: number;
  patient: number;
  patient_display: string;
  /** Null while the appointment waits in its department's queue for a doctor. */
  doctor: number | null;
  /** Shown for an unassigned appointment too. */
  doctor_display: string;
  department: number | null;
  department_display?: string | null;
  /** YYYY-MM-DD, the appointment's local day. */
  date: string;
  /** As the server sends it: "09:30" or "09:30:00". */
  time: string;
  reason: string;
  status: AppointmentStatus;
  /** Set when the patient was checked in: the one sign of arrival the rules read. */
  checked_in_at: string | null;
  ticket_number: string;
  /** The patient's number in the day's queue, or null when the server gave none. */
  queue_number: number | null;
}

/** What create and update send. */
export interface AppointmentBody {
  patient: number;
  doctor: number | null;
  department: number | null;
  reason: string;
  date: string;
  time: string;
}

/** What a walk-in sends: the server checks the patient in now, so no day or time. */
export type WalkInBody = Omit<AppointmentBody, 'date' | 'time'>;

/** The status changes the pages send. */
export type StatusChange = Exclude<AppointmentStatus, 'pending'>;

/** The appointment form's model. */
export interface AppointmentModel {
  patient: number | null;
  department: number | null;
  doctor: number | null;
  date: Date | null;
  /** Hours and minutes, as the time field writes them. */
  time: string;
  reason: string;
}

export function emptyAppointmentModel(): AppointmentModel {
  return { patient: null, department: null, doctor: null, date: null, time: '', reason: '' };
}

/** A stored appointment into the form: its day at local midnight, its time cut to hours and minutes. */
export function appointmentModel(appointment: Appointment): AppointmentModel {
  return {
    patient: appointment.patient,
    department: appointment.department,
    doctor: appointment.doctor,
    date: appointment.date ? parseIsoDate(appointment.date) : null,
    time: (appointment.time ?? '').slice(0, 5),
    reason: appointment.reason ?? '',
  };
}

/** The form into a walk-in; called once the form's rules pass, so the patient is set. */
export function walkInBody(model: AppointmentModel): WalkInBody {
  return { patient: model.patient!, doctor: model.doctor, department: model.department, reason: model.reason };
}

/** The form into a booking; called once the form's rules pass, so the patient and the day are set. */
export function appointmentBody(model: AppointmentModel): AppointmentBody {
  return { ...walkInBody(model), date: toIsoDate(model.date!), time: model.time };
}

/**
 * The ticket as the patient reads it: "Cardiologie — N° 007", the general
 * queue when the appointment has no department, the bare ticket number when
 * the server gave no queue number.
 */
export function queueTicket(appointment: Pick<Appointment, 'queue_number' | 'ticket_number' | 'department_display'>): string {
  const number = appointment.queue_number;
  if (number === null || number === undefined) {
    return appointment.ticket_number;
  }
  return translate('appointments.queueTicket', {
    queue: appointment.department_display || translate('appointments.generalQueue'),
    number: String(number).padStart(3, '0'),
  });
}

/** The slip's file name, the same in both languages. */
export function slipFileName(appointment: Pick<Appointment, 'date'>): string {
  return `rendez-vous-${appointment.date}.pdf`;
}

export function ticketFileName(appointment: Pick<Appointment, 'ticket_number'>): string {
  return `ticket-${appointment.ticket_number}.pdf`;
}

// ---- The rules: which actions a user may take on an appointment. ----

type Roles = readonly string[];

function holds(roles: Roles, ...wanted: string[]): boolean {
  return wanted.some((role) => roles.includes(role));
}

/** Books and changes appointments. */
export function canManage(roles: Roles): boolean {
  return holds(roles, 'doctor', 'secretary', 'clinic_admin');
}

/** Manages every appointment, assigned or not; a front-desk role switches taking off, even for a doctor. */
export function isFrontDesk(roles: Roles): boolean {
  return holds(roles, 'secretary', 'clinic_admin');
}

export function isTerminal(appointment: Pick<Appointment, 'status'>): boolean {
  return TERMINAL_APPOINTMENT_STATUSES.has(appointment.status);
}

export function isUnassigned(appointment: Pick<Appointment, 'doctor'>): boolean {
  return appointment.doctor === null;
}

/** Arrival is read from the check-in time alone, whatever the status says. */
export function isCheckedIn(appointment: Pick<Appointment, 'checked_in_at'>): boolean {
  return appointment.checked_in_at !== null && appointment.checked_in_at !== undefined;
}

/** The front desk edits any open appointment; a doctor only those assigned. */
export function canEdit(roles: Roles, appointment: Appointment): boolean {
  return canManage(roles) && !isTerminal(appointment) && (isFrontDesk(roles) || !isUnassigned(appointment));
}

export function canTake(roles: Roles, appointment: Appointment): boolean {
  return holds(roles, 'doctor') && !isFrontDesk(roles) && isUnassigned(appointment) && !isTerminal(appointment);
}

export function canAssign(roles: Roles, appointment: Appointment): boolean {
  return isFrontDesk(roles) && !isTerminal(appointment);
}

/** `today` is the local day as YYYY-MM-DD, fixed when the page was made. */
export function canCheckIn(appointment: Appointment, today: string): boolean {
  return !isCheckedIn(appointment) && !isTerminal(appointment) && appointment.date === today;
}

export function checkInOffered(roles: Roles, appointment: Appointment, today: string): boolean {
  return canManage(roles) && canCheckIn(appointment, today) && (isFrontDesk(roles) || !isUnassigned(appointment));
}

/** Once the patient has arrived the ticket replaces the slip. */
export function canPrintSlip(roles: Roles, appointment: Appointment): boolean {
  return canEdit(roles, appointment) && !isCheckedIn(appointment);
}

/** The row actions offered, in the order the row shows them. */
export interface AppointmentActions {
  take: boolean;
  assign: boolean;
  checkIn: boolean;
  printSlip: boolean;
  printTicket: boolean;
  confirm: boolean;
  edit: boolean;
  complete: boolean;
  noShow: boolean;
  cancel: boolean;
}

export function appointmentActions(roles: Roles, appointment: Appointment, today: string): AppointmentActions {
  const edit = canEdit(roles, appointment);
  return {
    take: canTake(roles, appointment),
    assign: canAssign(roles, appointment),
    checkIn: checkInOffered(roles, appointment, today),
    printSlip: canPrintSlip(roles, appointment),
    printTicket: isCheckedIn(appointment),
    confirm: edit && appointment.status === 'pending',
    edit,
    complete: edit,
    noShow: edit,
    cancel: edit,
  };
}

// ---- The list's address. ----

export type AppointmentPeriod = 'upcoming' | 'past';

/** "past" gives the past; any other value, or none, the upcoming ones. */
export function periodFromQuery(raw: unknown): AppointmentPeriod {
  return raw === 'past' ? 'past' : 'upcoming';
}

/**
 * The checked-in filter: absent or empty is no filter; otherwise a boolean
 * attribute, so "false" reads false and any other text true.
 */
export function checkedInFromQuery(raw: unknown): boolean | undefined {
  return raw === undefined || raw === null || raw === '' ? undefined : booleanAttribute(raw);
}

export interface AppointmentFilters {
  page: number;
  period: AppointmentPeriod;
  status?: string;
  patientNumber?: string;
  checkedIn?: boolean;
  unassigned?: boolean;
}

/** The list request's query: `page` and `period` always, each filter only when set. */
export function appointmentListParams(filters: AppointmentFilters): Record<string, QueryValue> {
  return listParams(filters.page, {
    period: filters.period,
    status: filters.status,
    patient_number: filters.patientNumber,
    // Sent as text: "false" filters as much as "true" does.
    checked_in: filters.checkedIn === undefined ? undefined : String(filters.checkedIn),
    assigned: filters.unassigned ? 'false' : undefined,
  });
}
