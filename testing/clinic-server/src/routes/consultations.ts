import type { FastifyInstance, FastifyRequest } from 'fastify';
import { bodyOf, optionalFlag, optionalText, requiredChoice } from '../body.ts';
import { clinicNow } from '../clinic-clock.ts';
import {
  CLINICAL_ROLES,
  CONSULTATION_STATUSES,
  CONSULTATION_TEXTS,
  authorOf,
  doctorDisplay,
  mayMoveConsultation,
  mayWriteClinicalRecord,
  missingText,
  parseMoment,
  patientDisplay,
  patientSearched,
  seesClinicalRecord,
  type Consultation,
} from '../consultations.ts';
import { signedIn, type AppContext } from '../context.ts';
import { forbidden, invalidField, notFound, refused, requiredField } from '../errors.ts';
import { choiceParam, idParam, paginate, textParam } from '../paging.ts';
import { bySearch, maySeePatient, nextId, pathId, requireRole } from '../rules.ts';
import type { Account } from '../seed.ts';
import type { Patient } from '../seed-patients.ts';

type ConsultationFields = Omit<Consultation, 'id' | 'clinic' | 'status' | 'created_at'>;

/**
 * The patient a clinical record's body names: one the account may see, or
 * `kept`, the patient of the record being edited, which stays acceptable.
 */
export function patientOfBody(context: AppContext, account: Account, value: unknown, kept?: number): Patient {
  if (value === undefined || value === null || value === '') throw requiredField('patient');
  const { patients, emergencyGrants } = context.store.data;
  const patient = typeof value === 'number' ? patients.get(value) : undefined;
  if (!patient || patient.clinic !== account.clinic) throw invalidField('patient', 'invalid_choice');
  if (patient.id !== kept && !maySeePatient(emergencyGrants, account, patient)) throw invalidField('patient', 'invalid_choice');
  return patient;
}

export async function consultationRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  const consultationRecord = (consultation: Consultation) => {
    const { patients, doctors, accounts } = store.data;
    return {
      id: consultation.id,
      patient: consultation.patient,
      patient_display: patientDisplay(patients.get(consultation.patient)),
      doctor: consultation.doctor,
      doctor_display: doctorDisplay(doctors, accounts, consultation.doctor),
      appointment: consultation.appointment,
      date: consultation.date,
      is_follow_up: consultation.is_follow_up,
      chief_complaint: consultation.chief_complaint,
      diagnosis: consultation.diagnosis,
      treatment_plan: consultation.treatment_plan,
      status: consultation.status,
      created_at: consultation.created_at,
    };
  };

  const sees = (account: Account, consultation: Consultation) =>
    seesClinicalRecord(account, consultation, store.data.patients.get(consultation.patient), store.data.emergencyGrants);

  /** The consultation of the path; 404 when the account does not see it. */
  const consultationOf = (request: FastifyRequest<{ Params: { id: string } }>): Consultation => {
    const account = signedIn(request);
    requireRole(account, CLINICAL_ROLES);
    const consultation = store.data.consultations.get(pathId(request.params.id));
    if (!consultation || !sees(account, consultation)) throw notFound();
    return consultation;
  };

  /** The consultation of the path, open to a change: 403 to anyone but its author or an administrator, 400 once validated. */
  const changeableOf = (request: FastifyRequest<{ Params: { id: string } }>): Consultation => {
    const consultation = consultationOf(request);
    if (!mayWriteClinicalRecord(signedIn(request), consultation)) throw forbidden();
    if (consultation.status === 'validated') throw refused('consultation_locked');
    return consultation;
  };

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
    const account = signedIn(request);
    requireRole(account, CLINICAL_ROLES);
    const status = choiceParam(request, 'status', CONSULTATION_STATUSES);
    const patient = idParam(request, 'patient');
    let rows: Consultation[] = [];
    for (const consultation of store.data.consultations.values()) {
      if (status !== null && consultation.status !== status) continue;
      if (patient !== null && consultation.patient !== patient) continue;
      if (sees(account, consultation)) rows.push(consultation);
    }
    rows = bySearch(rows, textParam(request, 'search'), (consultation) => patientSearched(store.data.patients.get(consultation.patient)));
    // The latest encounter first; instants written by toISOString sort as text.
    rows.sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : b.id - a.id));
    const page = paginate(request, rows);
    return { ...page, results: page.results.map(consultationRecord) };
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
