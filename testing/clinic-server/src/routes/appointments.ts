import type { FastifyInstance, FastifyRequest } from 'fastify';
import { appointmentSlipPdf, appointmentTicketPdf } from '../appointment-pdf.ts';
import {
  APPOINTMENT_MANAGERS,
  APPOINTMENT_STATUSES,
  clashOf,
  isTerminal,
  mayChange,
  mayMove,
  parseTime,
  seesAppointment,
  takeQueueNumber,
  ticketNumber,
  type Appointment,
  type AppointmentStatus,
} from '../appointments.ts';
import { bodyOf, optionalText, requiredChoice } from '../body.ts';
import { clinicDayOf, clinicInstant, clinicNow, clinicTimeOf, clinicToday, isCalendarDate } from '../clinic-clock.ts';
import { signedIn, type AppContext } from '../context.ts';
import { toCsv } from '../csv.ts';
import { sendCsv, sendPdf } from '../downloads.ts';
import { forbidden, invalidField, languageOf, notFound, refused, requiredField, type Lang } from '../errors.ts';
import { choiceParam, dayParam, flagParam, paginate, textParam } from '../paging.ts';
import { FRONT_DESK_ROLES, STAFF_ROLES, accountName, isPatientAccount, maySeePatient, ownPatient, pathId, requireRole } from '../rules.ts';
import { announce } from '../notifications.ts';
import type { Account } from '../seed.ts';

const REASON_MAX_LENGTH = 255;
/** A patient cancels his or her own appointment only this long before it starts; later, the clinic does. */
export const CANCELLATION_DEADLINE_HOURS = 24;

/** Whether a patient may still cancel an appointment at `now`: pending or confirmed, and more than the deadline ahead on the clinic's clock. */
export function patientMayCancel(appointment: Appointment, now: Date): 'ok' | 'status' | 'too_late' {
  if (appointment.status !== 'pending' && appointment.status !== 'confirmed') return 'status';
  const starts = clinicInstant(appointment.date, appointment.time).getTime();
  return starts > now.getTime() + CANCELLATION_DEADLINE_HOURS * 3_600_000 ? 'ok' : 'too_late';
}

const DISPLAY_TEXTS = {
  fr: { doctor: 'Dr', unassigned: 'à attribuer' },
  en: { doctor: 'Dr', unassigned: 'unassigned' },
} as const;

/** 400 for any change to an appointment that is over. */
function closed() {
  return invalidField('status', 'appointment_closed');
}

/** What the create, update and walk-in bodies have in common, checked in the order of the form. */
interface Booking {
  patient: number;
  department: number | null;
  doctor: number | null;
  reason: string;
}

export async function appointmentRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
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

  app.get('/appointments/', async (request) => {
    const account = signedIn(request);
    let rows = visibleAppointments(account);
    const today = clinicToday();
    // A patient sees all his or her appointments unless the query narrows them; staff see the upcoming ones unless told.
    const asked = choiceParam(request, 'period', ['upcoming', 'past']);
    // One day asked for (the dashboard's schedule) is that day whether it is past or not.
    const day = dayParam(request, 'date');
    const period = asked ?? (isPatientAccount(account) || day !== null ? null : 'upcoming');
    if (period !== null) rows = rows.filter((appointment) => (appointment.date >= today) === (period === 'upcoming'));
    if (day !== null) rows = rows.filter((appointment) => appointment.date === day);
    const status = choiceParam(request, 'status', APPOINTMENT_STATUSES);
    if (status !== null) rows = rows.filter((appointment) => appointment.status === status);
    const checkedIn = flagParam(request, 'checked_in');
    if (checkedIn !== null) rows = rows.filter((appointment) => (appointment.checked_in_at !== null) === checkedIn);
    const assigned = flagParam(request, 'assigned');
    if (assigned !== null) rows = rows.filter((appointment) => (appointment.doctor !== null) === assigned);
    // Typed at the desk as the slip shows it, or part of it; case does not matter.
    const number = textParam(request, 'patient_number').toLowerCase();
    if (number !== '') {
      rows = rows.filter((appointment) => {
        const patient = store.data.patients.get(appointment.patient);
        return patient !== undefined && patient.patient_number.toLowerCase().includes(number);
      });
    }
    // Upcoming or one day: the nearest first; past, or a patient's whole list: the latest first.
    const direction = period === 'upcoming' || (period === null && day !== null) ? 1 : -1;
    rows.sort((a, b) => direction * (a.date < b.date ? -1 : a.date > b.date ? 1 : a.time < b.time ? -1 : a.time > b.time ? 1 : a.id - b.id));
    const page = paginate(request, rows);
    const lang = languageOf(request);
    return { ...page, results: page.results.map((appointment) => appointmentRecord(appointment, lang)) };
  });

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

  app.post('/appointments/', async (request, reply) => {
    const account = signedIn(request);
    if (isPatientAccount(account)) {
      const appointment = patientBooking(account, bodyOf(request));
      return reply.code(201).send(appointmentRecord(appointment, languageOf(request)));
    }
    requireRole(account, APPOINTMENT_MANAGERS);
    const body = bodyOf(request);
    const fields = booking(account, body);
    const { date, time } = dateAndTime(body);
    if (date < clinicToday()) throw invalidField('date', 'date_in_past');
    checkFree({ id: 0, clinic: account.clinic!, patient: fields.patient, doctor: fields.doctor, date, time });
    const appointment = newAppointment(account, { ...fields, date, time, status: 'pending' });
    return reply.code(201).send(appointmentRecord(appointment, languageOf(request)));
  });

  // Before the `{id}` routes, as the real server routes them.
  app.post('/appointments/walk-in/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    const fields = booking(account, bodyOf(request));
    // The patient is here: booked for now, and checked in at once.
    const now = clinicNow();
    const appointment = newAppointment(account, { ...fields, date: clinicDayOf(now), time: clinicTimeOf(now), status: 'confirmed' });
    checkIn(appointment, now);
    return reply.code(201).send(appointmentRecord(appointment, languageOf(request)));
  });

  app.get('/appointments/export/', async (request, reply) => {
    const rows = visibleAppointments(signedIn(request)).sort(
      (a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.time < b.time ? -1 : a.time > b.time ? 1 : a.id - b.id),
    );
    const lang = languageOf(request);
    const csv = toCsv(
      ['date', 'time', 'patient_number', 'patient', 'doctor', 'department', 'status', 'reason', 'checked_in_at', 'ticket_number', 'queue_number'],
      rows.map((appointment) => {
        const record = appointmentRecord(appointment, lang);
        return [
          record.date,
          record.time,
          store.data.patients.get(appointment.patient)?.patient_number ?? '',
          record.patient_display,
          appointment.doctor === null ? '' : doctorName(appointment.doctor),
          record.department_display ?? '',
          record.status,
          record.reason,
          record.checked_in_at ?? '',
          record.ticket_number,
          record.queue_number ?? '',
        ];
      }),
    );
    return sendCsv(reply, csv, 'appointments-export.csv');
  });

  app.get<{ Params: { id: string } }>('/appointments/:id/', async (request) =>
    appointmentRecord(appointmentOf(request), languageOf(request)),
  );

  app.put<{ Params: { id: string } }>('/appointments/:id/', async (request) => {
    const account = signedIn(request);
    const appointment = changeableOf(request);
    const body = bodyOf(request);
    const fields = booking(account, body, appointment);
    const { date, time } = dateAndTime(body);
    // An overdue appointment may still be corrected as long as its day stays.
    if (date !== appointment.date && date < clinicToday()) throw invalidField('date', 'date_in_past');
    checkFree({ id: appointment.id, clinic: appointment.clinic, patient: fields.patient, doctor: fields.doctor, date, time });
    Object.assign(appointment, fields, { date, time });
    return appointmentRecord(appointment, languageOf(request));
  });

  app.patch<{ Params: { id: string } }>('/appointments/:id/', async (request) => {
    const appointment = changeableOf(request);
    const status = requiredChoice(bodyOf(request), 'status', APPOINTMENT_STATUSES);
    if (!mayMove(appointment.status, status)) throw invalidField('status', 'invalid_status_change');
    appointment.status = status;
    return appointmentRecord(appointment, languageOf(request));
  });

  // A patient's cancellation of his or her own appointment. The checks and
  // the change run in one synchronous step: of two cancellations sent
  // together, the second finds the appointment cancelled.
  app.post<{ Params: { id: string } }>('/appointments/:id/cancel/', async (request) => {
    const account = signedIn(request);
    // Staff change a status through PATCH, with its own rules.
    if (!isPatientAccount(account)) throw forbidden();
    const own = ownPatient(store.data.patients, account);
    const appointment = store.data.appointments.get(pathId(request.params.id));
    // Another patient's appointment is as unknown as a missing one.
    if (!appointment || own === undefined || appointment.patient !== own.id || appointment.clinic !== own.clinic) throw notFound();
    const verdict = patientMayCancel(appointment, clinicNow());
    if (verdict === 'status') throw refused('appointment_not_cancellable');
    if (verdict === 'too_late') throw refused('cancel_too_late', { hours: CANCELLATION_DEADLINE_HOURS });
    appointment.status = 'cancelled';
    return appointmentRecord(appointment, languageOf(request));
  });

  app.post<{ Params: { id: string } }>('/appointments/:id/take/', async (request) => {
    const account = signedIn(request);
    requireRole(account, ['doctor']);
    const appointment = store.data.appointments.get(pathId(request.params.id));
    const doctor = account.doctor_id === null ? undefined : store.data.doctors.get(account.doctor_id);
    // The department's doctors still find it once one of them has taken it, and are told so.
    const ofDepartment = doctor !== undefined && doctor.department !== null && appointment?.department === doctor.department;
    if (!appointment || appointment.clinic !== account.clinic || !(ofDepartment || seesAppointment(account, appointment, store.data.doctors))) {
      throw notFound();
    }
    if (isTerminal(appointment)) throw closed();
    if (appointment.doctor !== null) throw refused('already_taken');
    if (!ofDepartment) throw forbidden();
    checkFree({ ...appointment, doctor: doctor!.id });
    appointment.doctor = doctor!.id;
    return appointmentRecord(appointment, languageOf(request));
  });

  app.post<{ Params: { id: string } }>('/appointments/:id/assign/', async (request) => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    const appointment = changeableOf(request);
    const body = bodyOf(request);
    if (!('doctor' in body)) throw requiredField('doctor');
    if (body.doctor === null) {
      // Back to the department's queue of appointments waiting for a doctor.
      if (appointment.department === null) throw invalidField('doctor', 'no_department');
      appointment.doctor = null;
    } else {
      const doctor = activeDoctorId(account, body.doctor, 'doctor');
      checkFree({ ...appointment, doctor });
      appointment.doctor = doctor;
    }
    return appointmentRecord(appointment, languageOf(request));
  });

  app.post<{ Params: { id: string } }>('/appointments/:id/check-in/', async (request) => {
    const appointment = changeableOf(request);
    if (appointment.checked_in_at !== null) throw refused('already_checked_in');
    const now = clinicNow();
    if (appointment.date !== clinicDayOf(now)) throw invalidField('date', 'check_in_not_today');
    checkIn(appointment, now);
    return appointmentRecord(appointment, languageOf(request));
  });

  app.get<{ Params: { id: string } }>('/appointments/:id/slip-pdf/', async (request, reply) => {
    const account = signedIn(request);
    const appointment = appointmentOf(request);
    requireRole(account, APPOINTMENT_MANAGERS);
    const patient = store.data.patients.get(appointment.patient)!;
    const pdf = await appointmentSlipPdf({
      clinic: store.clinic(appointment.clinic)!,
      logo: store.printLogo(appointment.clinic),
      appointment,
      patient,
      doctor: appointment.doctor === null ? null : doctorName(appointment.doctor),
      department: departmentName(appointment.department),
      lang: languageOf(request),
      day: clinicToday(),
    });
    return sendPdf(reply, pdf, `rendez-vous-${appointment.date}.pdf`);
  });

  app.get<{ Params: { id: string } }>('/appointments/:id/ticket-pdf/', async (request, reply) => {
    const appointment = appointmentOf(request);
    if (appointment.checked_in_at === null) throw refused('not_checked_in');
    const pdf = await appointmentTicketPdf({
      clinic: store.clinic(appointment.clinic)!,
      logo: store.printLogo(appointment.clinic),
      appointment,
      department: departmentName(appointment.department),
      lang: languageOf(request),
      day: clinicToday(),
    });
    return sendPdf(reply, pdf, `ticket-${appointment.ticket_number}.pdf`);
  });
}
