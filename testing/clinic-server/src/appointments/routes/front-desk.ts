/** The front desk's part: a doctor takes a waiting appointment, the desk assigns one and checks the patient in, and prints the slip and the queue ticket. */
import type { FastifyInstance } from 'fastify';
import { appointmentAccess, closed } from '../appointment-access.ts';
import { appointmentSlipPdf, appointmentTicketPdf } from '../appointment-pdf.ts';
import { APPOINTMENT_MANAGERS, isTerminal, seesAppointment } from '../appointments.ts';
import { bodyOf } from '../../shared/body.ts';
import { clinicDayOf, clinicNow, clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { forbidden, invalidField, languageOf, notFound, refused, requiredField } from '../../shared/errors.ts';
import { FRONT_DESK_ROLES, pathId, requireRole } from '../../shared/rules.ts';

export async function frontDeskRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { doctorName, departmentName, appointmentRecord, appointmentOf, changeableOf, activeDoctorId, checkFree, checkIn } = appointmentAccess(context);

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
