import type { FastifyInstance } from 'fastify';
import { clinicalAccess, patientOfBody } from '../clinical-access.ts';
import { authorOf, CLINICAL_ROLES, CONSULTATION_TEXTS, mayMoveConsultation, missingText, parseMoment } from '../consultations.ts';
import type { Account } from '../../model/accounts.ts';
import { type Consultation, CONSULTATION_STATUSES } from '../../model/consultations.ts';
import { bodyOf, optionalFlag, optionalText, requiredChoice } from '../../shared/body.ts';
import { clinicNow } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, refused, requiredField } from '../../shared/errors.ts';
import { latestFirst, paginate } from '../../shared/paging.ts';
import { nextId, requireRole } from '../../shared/rules.ts';

type ConsultationFields = Omit<Consultation, 'id' | 'clinic' | 'status' | 'created_at'>;

export async function consultationRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  const access = clinicalAccess(context, () => store.data.consultations, CONSULTATION_STATUSES, (consultation) =>
    consultation.status === 'validated' ? refused('consultation_locked') : null,
  );
  const { recordOf: consultationOf, changeableOf } = access;

  const consultationRecord = (consultation: Consultation) => ({
    ...access.people(consultation),
    appointment: consultation.appointment,
    date: consultation.date,
    is_follow_up: consultation.is_follow_up,
    chief_complaint: consultation.chief_complaint,
    diagnosis: consultation.diagnosis,
    treatment_plan: consultation.treatment_plan,
    status: consultation.status,
    created_at: consultation.created_at,
  });

  /** The body of a create or an update, checked in the order of the form; `current` is the consultation being edited. */
  const fieldsOf = (account: Account, body: Record<string, unknown>, current?: Consultation): ConsultationFields => {
    const patient = patientOfBody(context, account, body.patient, current?.patient);
    const doctor = authorOf(account, store.data.doctors, body.doctor);
    const rawDate = body.date;
    if (rawDate === undefined || rawDate === null || rawDate === '') throw requiredField('date');
    const date = typeof rawDate === 'string' ? parseMoment(rawDate) : null;
    if (date === null) throw invalidField('date', 'invalid_datetime');
    const is_follow_up = optionalFlag(body, 'is_follow_up', false);
    const [chief_complaint, diagnosis, treatment_plan] = CONSULTATION_TEXTS.map((field) => optionalText(body, field)) as [string, string, string];
    let appointment: number | null = null;
    if (body.appointment !== undefined && body.appointment !== null) {
      const found = typeof body.appointment === 'number' ? store.data.appointments.get(body.appointment) : undefined;
      if (!found || found.clinic !== account.clinic) throw invalidField('appointment', 'invalid_choice');
      if (found.patient !== patient.id) throw invalidField('appointment', 'not_patients_appointment');
      appointment = found.id;
    }
    return { patient: patient.id, doctor, appointment, date, is_follow_up, chief_complaint, diagnosis, treatment_plan };
  };

  app.get('/consultations/', async (request) => {
    const rows = access.listed(request);
    // The latest encounter first; instants written by toISOString sort as text.
    rows.sort(latestFirst('date'));
    return paginate(request, rows, consultationRecord);
  });

  app.post('/consultations/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, CLINICAL_ROLES);
    const fields = fieldsOf(account, bodyOf(request));
    const id = nextId(store.data.consultations);
    const consultation: Consultation = { id, clinic: account.clinic!, ...fields, status: 'draft', created_at: clinicNow().toISOString() };
    store.data.consultations.set(id, consultation);
    return reply.code(201).send(consultationRecord(consultation));
  });

  app.get<{ Params: { id: string } }>('/consultations/:id/', async (request) => consultationRecord(consultationOf(request)));

  app.put<{ Params: { id: string } }>('/consultations/:id/', async (request) => {
    const account = signedIn(request);
    const consultation = changeableOf(request);
    const fields = fieldsOf(account, bodyOf(request), consultation);
    // Its prescriptions are the patient's: the consultation cannot go to another one under them.
    if (fields.patient !== consultation.patient && [...store.data.prescriptions.values()].some((prescription) => prescription.consultation === consultation.id)) {
      throw invalidField('patient', 'consultation_has_prescriptions');
    }
    // A completed consultation keeps what completing it needed.
    const missing = consultation.status === 'completed' ? missingText(fields) : null;
    if (missing !== null) throw invalidField(missing, 'text_required_to_complete');
    Object.assign(consultation, fields);
    return consultationRecord(consultation);
  });

  app.patch<{ Params: { id: string } }>('/consultations/:id/', async (request) => {
    const consultation = changeableOf(request);
    const status = requiredChoice(bodyOf(request), 'status', CONSULTATION_STATUSES);
    if (!mayMoveConsultation(consultation.status, status)) throw invalidField('status', 'consultation_transition');
    const missing = status === 'completed' ? missingText(consultation) : null;
    if (missing !== null) throw invalidField(missing, 'text_required_to_complete');
    consultation.status = status;
    return consultationRecord(consultation);
  });
}
