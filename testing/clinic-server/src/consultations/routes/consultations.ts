import type { FastifyInstance, FastifyRequest } from 'fastify';
import {
  authorOf,
  CLINICAL_ROLES,
  type ClinicalRecord,
  CONSULTATION_TEXTS,
  mayMoveConsultation,
  mayWriteClinicalRecord,
  missingText,
  parseMoment,
  patientDisplay,
  patientSearched,
  readsClinicalRecords,
  seesClinicalRecord,
} from '../consultations.ts';
import { doctorDisplay } from '../../doctors/doctors.ts';
import { isInBed } from '../../hospitalization/hospitalization.ts';
import type { Account } from '../../model/accounts.ts';
import { type Consultation, CONSULTATION_STATUSES } from '../../model/consultations.ts';
import type { Patient } from '../../model/patients.ts';
import { bodyOf, optionalFlag, optionalText, requiredChoice } from '../../shared/body.ts';
import { clinicNow } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { ApiFailure, forbidden, invalidField, notFound, refused, requiredField } from '../../shared/errors.ts';
import { choiceParam, idParam, paginate, textParam } from '../../shared/paging.ts';
import { bySearch, isPatientAccount, maySeePatient, nextId, ownPatient, pathId, requireRole } from '../../shared/rules.ts';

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

type ById = { Params: { id: string } };

/**
 * How the consultation and prescription routes reach their records: which
 * the account sees, the one of a path (404 when not seen), the one of a path
 * open to a change (403 to anyone but its author or an administrator, then
 * `lockedFailure` once it is locked), and the rows of a list with its
 * `status`, `patient` and `search` filters.
 */
export function clinicalAccess<T extends ClinicalRecord & { id: number }>(
  context: AppContext,
  records: () => Map<number, T>,
  statuses: readonly T['status'][],
  lockedFailure: (record: T) => ApiFailure | null,
  options: { wardNursesRead?: boolean } = {},
) {
  const { store } = context;
  // With `wardNursesRead`, a nurse reads the finalized records of a patient
  // lying in a bed, while the stay lasts: the stay page's patient file.
  const wardNurse = (account: Account) => options.wardNursesRead === true && account.roles.includes('nurse');
  const readsClinical = (account: Account) => readsClinicalRecords(account) || wardNurse(account);
  const sees = (account: Account, record: ClinicalRecord) =>
    seesClinicalRecord(account, record, store.data.patients.get(record.patient), store.data.emergencyGrants) ||
    (wardNurse(account) &&
      record.clinic === account.clinic &&
      record.status === 'validated' &&
      isInBed(store.data, record.clinic, record.patient));

  const recordOf = (request: FastifyRequest<ById>): T => {
    const account = signedIn(request);
    if (!readsClinical(account)) throw forbidden();
    const record = records().get(pathId(request.params.id));
    if (!record || !sees(account, record)) throw notFound();
    return record;
  };

  const changeableOf = (request: FastifyRequest<ById>): T => {
    const record = recordOf(request);
    if (!mayWriteClinicalRecord(signedIn(request), record)) throw forbidden();
    const locked = lockedFailure(record);
    if (locked !== null) throw locked;
    return record;
  };

  const listed = (request: FastifyRequest): T[] => {
    const account = signedIn(request);
    if (!readsClinical(account)) throw forbidden();
    const status = choiceParam(request, 'status', statuses);
    const patient = idParam(request, 'patient');
    // A patient's account starts from its own record: the query only narrows that.
    const own = isPatientAccount(account) ? ownPatient(store.data.patients, account) : null;
    if (own === undefined) return [];
    const rows: T[] = [];
    for (const record of records().values()) {
      if (own !== null && record.patient !== own.id) continue;
      if (status !== null && record.status !== status) continue;
      if (patient !== null && record.patient !== patient) continue;
      if (sees(account, record)) rows.push(record);
    }
    return bySearch(rows, textParam(request, 'search'), (record) => patientSearched(store.data.patients.get(record.patient)));
  };

  /** The patient and the doctor as the answers show them. */
  const people = (record: ClinicalRecord & { id: number }) => {
    const { patients, doctors, accounts } = store.data;
    return {
      id: record.id,
      patient: record.patient,
      patient_display: patientDisplay(patients.get(record.patient)),
      doctor: record.doctor,
      doctor_display: doctorDisplay(doctors, accounts, record.doctor),
    };
  };

  return { sees, recordOf, changeableOf, listed, people };
}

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
