/** Appointments as the routes reach them: who sees and changes one, the checks of a booking, its JSON shape. */
import type { FastifyRequest } from 'fastify';
import { clashOf, isTerminal, mayChange, parseTime, seesAppointment, takeQueueNumber, ticketNumber } from './appointments.ts';
import type { Account } from '../model/accounts.ts';
import type { Appointment, AppointmentStatus } from '../model/appointments.ts';
import type { Lang } from '../model/language.ts';
import { announce } from '../notifications/notifications.ts';
import { optionalText } from '../shared/body.ts';
import { clinicInstant, clinicNow, clinicToday, isCalendarDate } from '../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../shared/context.ts';
import { forbidden, invalidField, notFound, requiredField } from '../shared/errors.ts';
import { accountName, isPatientAccount, maySeePatient, ownPatient, pathId, requireRole, STAFF_ROLES } from '../shared/rules.ts';
const REASON_MAX_LENGTH = 255;

/** A patient cancels his or her own appointment only this long before it starts; later, the clinic does. */
export const CANCELLATION_DEADLINE_HOURS = 24;

/** Whether a patient may still cancel an appointment at `now`: pending or confirmed, and more than the deadline ahead on the clinic's clock. */
export function patientMayCancel(appointment: Appointment, now: Date): 'ok' | 'status' | 'too_late' {
  if (appointment.status !== 'pending' && appointment.status !== 'confirmed') return 'status';
  const starts = clinicInstant(appointment.date, appointment.time).getTime();
  return starts > now.getTime() + CANCELLATION_DEADLINE_HOURS * 3_600_000 ? 'ok' : 'too_late';
}

export const DISPLAY_TEXTS = {
  fr: { doctor: 'Dr', unassigned: 'à attribuer' },
  en: { doctor: 'Dr', unassigned: 'unassigned' },
} as const;

/** 400 for any change to an appointment that is over. */
export function closed() {
  return invalidField('status', 'appointment_closed');
}

/** What the create, update and walk-in bodies have in common, checked in the order of the form. */
export interface Booking {
  patient: number;
  department: number | null;
  doctor: number | null;
  reason: string;
}

export function appointmentAccess(context: AppContext) {
  const { store } = context;

  const doctorName = (doctorId: number): string => {
    const doctor = store.data.doctors.get(doctorId);
    const user = doctor === undefined ? undefined : store.account(doctor.user);
    return user ? accountName(user) : '';
  };
  const departmentName = (id: number | null): string | null => (id === null ? null : (store.data.departments.get(id)?.name ?? null));

  const appointmentRecord = (appointment: Appointment, lang: Lang) => {
    const patient = store.data.patients.get(appointment.patient);
    const department = departmentName(appointment.department);
    const t = DISPLAY_TEXTS[lang];
    return {
      id: appointment.id,
      patient: appointment.patient,
      patient_display: patient ? `${patient.first_name} ${patient.last_name}` : '',
      doctor: appointment.doctor,
      // An appointment waiting for a doctor names the department it waits in.
      doctor_display:
        appointment.doctor !== null ? `${t.doctor} ${doctorName(appointment.doctor)}` : department === null ? t.unassigned : `${department} — ${t.unassigned}`,
      department: appointment.department,
      department_display: department,
      date: appointment.date,
      time: appointment.time,
      reason: appointment.reason,
      status: appointment.status,
      checked_in_at: appointment.checked_in_at,
      ticket_number: appointment.ticket_number,
      queue_number: appointment.queue_number,
    };
  };

  /** The appointments the account sees: a patient's account, those of its own patient record only. */
  const visibleAppointments = (account: Account): Appointment[] => {
    if (isPatientAccount(account)) {
      const own = ownPatient(store.data.patients, account);
      return own === undefined ? [] : [...store.data.appointments.values()].filter((row) => row.patient === own.id && row.clinic === own.clinic);
    }
    requireRole(account, STAFF_ROLES);
    const rows: Appointment[] = [];
    for (const appointment of store.data.appointments.values()) {
      if (seesAppointment(account, appointment, store.data.doctors)) rows.push(appointment);
    }
    return rows;
  };

  /** The appointment of the path; 404 when the account does not see it. */
  const appointmentOf = (request: FastifyRequest<{ Params: { id: string } }>): Appointment => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    const appointment = store.data.appointments.get(pathId(request.params.id));
    if (!appointment || !seesAppointment(account, appointment, store.data.doctors)) throw notFound();
    return appointment;
  };

  /** The appointment of the path, open to a change by this account: 403 for who may not change it, 400 when it is over. */
  const changeableOf = (request: FastifyRequest<{ Params: { id: string } }>): Appointment => {
    const account = signedIn(request);
    const appointment = appointmentOf(request);
    if (!mayChange(account, appointment)) throw forbidden();
    if (isTerminal(appointment)) throw closed();
    return appointment;
  };

  const activeDoctorId = (account: Account, value: unknown, field: string): number => {
    if (typeof value !== 'number' || !Number.isInteger(value)) throw invalidField(field, 'invalid_choice');
    const doctor = store.data.doctors.get(value);
    if (!doctor || doctor.clinic !== account.clinic || !doctor.is_active) throw invalidField(field, 'invalid_choice');
    return doctor.id;
  };

  /** The body's booking; `current` is the appointment being edited, whose patient stays acceptable to its doctor. */
  const booking = (account: Account, body: Record<string, unknown>, current?: Appointment): Booking => {
    const patientId = body.patient;
    if (patientId === undefined || patientId === null) throw requiredField('patient');
    const patient = typeof patientId === 'number' ? store.data.patients.get(patientId) : undefined;
    const kept = patient !== undefined && patient.id === current?.patient;
    if (!patient || !(kept || maySeePatient(store.data.emergencyGrants, account, patient))) throw invalidField('patient', 'invalid_choice');

    let department: number | null = null;
    if (body.department !== undefined && body.department !== null) {
      const found = typeof body.department === 'number' ? store.data.departments.get(body.department) : undefined;
      if (!found || found.clinic !== account.clinic || found.status !== 'active') throw invalidField('department', 'invalid_choice');
      department = found.id;
    }
    const doctor = body.doctor === undefined || body.doctor === null ? null : activeDoctorId(account, body.doctor, 'doctor');
    if (doctor === null && department === null) throw invalidField('doctor', 'doctor_or_department_required');

    const reason = optionalText(body, 'reason');
    if (reason.length > REASON_MAX_LENGTH) throw invalidField('reason', 'max_length', { max: REASON_MAX_LENGTH });
    return { patient: patient.id, department, doctor, reason };
  };

  const dateAndTime = (body: Record<string, unknown>): { date: string; time: string } => {
    const date = body.date;
    if (date === undefined || date === null || date === '') throw requiredField('date');
    if (typeof date !== 'string' || !isCalendarDate(date)) throw invalidField('date', 'invalid_date');
    const rawTime = body.time;
    if (rawTime === undefined || rawTime === null || rawTime === '') throw requiredField('time');
    const time = typeof rawTime === 'string' ? parseTime(rawTime) : null;
    if (time === null) throw invalidField('time', 'invalid_time');
    return { date, time };
  };

  /** 400 on `time` when the patient or the doctor is already booked in that minute. */
  const checkFree = (candidate: Pick<Appointment, 'id' | 'clinic' | 'patient' | 'doctor' | 'date' | 'time'>) => {
    const clash = clashOf(store.data.appointments.values(), candidate);
    if (clash !== null) throw invalidField('time', clash);
  };

  const checkIn = (appointment: Appointment, now: Date) => {
    appointment.checked_in_at = now.toISOString();
    appointment.queue_number = takeQueueNumber(store.data.queueNumbers, appointment.clinic, appointment.date, appointment.department);
    announceArrival(appointment);
  };

  // The appointment's doctor, or the department's doctors while nobody has taken it.
  const announceArrival = (appointment: Appointment) => {
    const doctors = [...store.data.doctors.values()].filter((doctor) =>
      appointment.doctor === null ? appointment.department !== null && doctor.department === appointment.department && doctor.is_active : doctor.id === appointment.doctor,
    );
    const patient = store.data.patients.get(appointment.patient);
    const name = patient ? `${patient.first_name} ${patient.last_name}` : '';
    announce(
      store.data,
      doctors.flatMap((doctor) => store.data.accounts.get(doctor.user) ?? []),
      {
        title: { fr: 'Patient arrivé', en: 'Patient arrived' },
        body: { fr: `${name} — ticket ${appointment.ticket_number}`, en: `${name} — ticket ${appointment.ticket_number}` },
        category: 'appointment',
        link: '/appointments',
      },
    );
  };

  const newAppointment = (account: Account, fields: Booking & { date: string; time: string; status: AppointmentStatus }): Appointment => {
    const id = Math.max(0, ...store.data.appointments.keys()) + 1;
    const appointment: Appointment = {
      id,
      clinic: account.clinic!,
      ...fields,
      checked_in_at: null,
      ticket_number: ticketNumber(id),
      queue_number: null,
      created_at: clinicNow().toISOString(),
    };
    store.data.appointments.set(id, appointment);
    return appointment;
  };

  /**
   * A patient's own booking: the patient is the caller's record, whatever
   * the body says; the status is pending; the doctor an active one of the
   * clinic; the day and hour still ahead; the minute free for both.
   */
  const patientBooking = (account: Account, body: Record<string, unknown>): Appointment => {
    const own = ownPatient(store.data.patients, account);
    // No record linked: nothing can be booked in its name.
    if (own === undefined) throw forbidden();
    if (body.doctor === undefined || body.doctor === null || body.doctor === '') throw requiredField('doctor');
    const doctor = typeof body.doctor === 'number' ? store.data.doctors.get(body.doctor) : undefined;
    if (!doctor || doctor.clinic !== own.clinic) throw invalidField('doctor', 'invalid_choice');
    if (!doctor.is_active) throw invalidField('doctor', 'inactive_doctor');
    const { date, time } = dateAndTime(body);
    if (date < clinicToday()) throw invalidField('date', 'date_in_past');
    if (clinicInstant(date, time).getTime() <= clinicNow().getTime()) throw invalidField('time', 'time_in_past');
    const reason = optionalText(body, 'reason');
    if (reason.length > REASON_MAX_LENGTH) throw invalidField('reason', 'max_length', { max: REASON_MAX_LENGTH });
    checkFree({ id: 0, clinic: own.clinic, patient: own.id, doctor: doctor.id, date, time });
    return newAppointment(account, { patient: own.id, doctor: doctor.id, department: doctor.department, reason, date, time, status: 'pending' });
  };
  return { doctorName, departmentName, appointmentRecord, visibleAppointments, appointmentOf, changeableOf, activeDoctorId, booking, dateAndTime, checkFree, checkIn, announceArrival, newAppointment, patientBooking };
}
