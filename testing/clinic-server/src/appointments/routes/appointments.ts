/** Appointments: the list, booking (by staff, a walk-in, or a patient from the portal), the export, edits, status moves and a patient's cancellation. */
import type { FastifyInstance } from 'fastify';
import { appointmentAccess, CANCELLATION_DEADLINE_HOURS, patientMayCancel } from '../appointment-access.ts';
import { APPOINTMENT_MANAGERS, mayMove } from '../appointments.ts';
import { APPOINTMENT_STATUSES } from '../../model/appointments.ts';
import { bodyOf, requiredChoice } from '../../shared/body.ts';
import { clinicDayOf, clinicNow, clinicTimeOf, clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { toCsv } from '../../shared/csv.ts';
import { sendCsv } from '../../shared/downloads.ts';
import { forbidden, invalidField, languageOf, notFound, refused } from '../../shared/errors.ts';
import { choiceParam, dayParam, flagParam, paginate, textParam } from '../../shared/paging.ts';
import { FRONT_DESK_ROLES, isPatientAccount, ownPatient, pathId, requireRole } from '../../shared/rules.ts';

export async function appointmentRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { doctorName, appointmentRecord, visibleAppointments, appointmentOf, changeableOf, booking, dateAndTime, checkFree, checkIn, newAppointment, patientBooking } = appointmentAccess(context);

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
    const lang = languageOf(request);
    return paginate(request, rows, (appointment) => appointmentRecord(appointment, lang));
  });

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
}
