import { randomBytes } from 'node:crypto';
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { recordAudit } from '../audit.ts';
import { bodyOf, optionalText, requiredChoice, requiredEmail, requiredText } from '../body.ts';
import { clinicNow, clinicToday, isCalendarDate } from '../clinic-clock.ts';
import { signedIn, type AppContext } from '../context.ts';
import { toCsv } from '../csv.ts';
import { sendCsv, sendPdf } from '../downloads.ts';
import { invalidField, languageOf, notFound, requiredField } from '../errors.ts';
import { openMedicalRecord } from '../medical-records.ts';
import { paginate, textParam } from '../paging.ts';
import { FRONT_DESK_ROLES, STAFF_ROLES, bySearch, maySeePatient, nextId, pathId, requireRole } from '../rules.ts';
import type { Account, Role } from '../seed.ts';
import {
  BLOOD_TYPES,
  GENDERS,
  formatPatientNumber,
  type BloodType,
  type Gender,
  type Patient,
} from '../seed-patients.ts';
import { statementPdf } from '../statement-pdf.ts';
import { mediaUrl } from '../urls.ts';
import { PHOTO_MAX_BYTES, imageType } from './accounts.ts';

const STATEMENT_ROLES: readonly Role[] = ['secretary', 'accountant', 'clinic_admin'];
const EMERGENCY_GRANT_MS = 24 * 60 * 60 * 1000;
const REASON_MIN_LENGTH = 10;

type PatientAnswer = ReturnType<typeof patientRecord>;

type PatientFields = Pick<
  Patient,
  'first_name' | 'last_name' | 'phone' | 'email' | 'date_of_birth' | 'gender' | 'blood_type' | 'national_id'
>;

/** The eight keys the client sends on every create and update, checked in the order of its form. */
function patientFields(body: Record<string, unknown>): PatientFields {
  const first_name = requiredText(body, 'first_name');
  const last_name = requiredText(body, 'last_name');
  const date_of_birth = requiredText(body, 'date_of_birth');
  if (!isCalendarDate(date_of_birth)) throw invalidField('date_of_birth', 'invalid_date');
  if (date_of_birth > clinicToday()) throw invalidField('date_of_birth', 'date_in_future');
  const gender = requiredChoice<Gender>(body, 'gender', GENDERS);
  const phone = requiredText(body, 'phone');
  // Stored without outer blanks, as the real server's e-mail fields do.
  const email = optionalText(body, 'email').trim();
  if (email !== '') requiredEmail({ email }, 'email');
  const blood_type = body.blood_type === undefined ? 'unknown' : requiredChoice<BloodType>(body, 'blood_type', BLOOD_TYPES);
  const national_id = optionalText(body, 'national_id');
  return { first_name, last_name, phone, email, date_of_birth, gender, blood_type, national_id };
}

/** One patient part of a multipart body: the photo, and the consent that must come with it. */
async function photoUpload(request: FastifyRequest): Promise<{ type: 'png' | 'jpeg'; bytes: Buffer }> {
  if (!request.isMultipart()) throw requiredField('photo');
  let photo: { type: 'png' | 'jpeg' | null; declared: string; bytes: Buffer } | undefined;
  let consent = false;
  for await (const part of request.parts({ limits: { fileSize: PHOTO_MAX_BYTES, files: 1 } })) {
    if (part.type === 'file') {
      if (part.fieldname !== 'photo') {
        await part.toBuffer();
        continue;
      }
      let bytes: Buffer;
      try {
        bytes = await part.toBuffer();
      } catch (error) {
        if ((error as { code?: string }).code === 'FST_REQ_FILE_TOO_LARGE') throw invalidField('photo', 'file_too_large');
        throw error;
      }
      photo = { type: imageType(bytes), declared: part.mimetype, bytes };
    } else if (part.fieldname === 'consent') {
      consent = part.value === 'true';
    }
  }
  if (!photo) throw requiredField('photo');
  const declared = photo.declared === 'image/png' ? 'png' : photo.declared === 'image/jpeg' ? 'jpeg' : null;
  if (photo.type === null || declared !== photo.type) throw invalidField('photo', 'invalid_image');
  if (!consent) throw invalidField('consent', 'consent_required');
  return { type: photo.type, bytes: photo.bytes };
}

export function patientRecord(request: FastifyRequest, context: AppContext, patient: Patient) {
  return {
    id: patient.id,
    patient_number: patient.patient_number,
    first_name: patient.first_name,
    last_name: patient.last_name,
    phone: patient.phone,
    email: patient.email,
    date_of_birth: patient.date_of_birth,
    gender: patient.gender,
    blood_type: patient.blood_type,
    national_id: patient.national_id,
    photo: mediaUrl(request, patient.photo),
    is_active: patient.is_active,
    portal_email_conflict: portalEmailConflict(context, patient),
    created_at: patient.created_at,
  };
}

/** The address belongs to an account that is not the patient's own portal account. */
function portalEmailConflict(context: AppContext, patient: Patient): boolean {
  const email = patient.email.trim();
  if (email === '') return false;
  const owner = context.store.accountByEmail(email);
  return owner !== undefined && owner.id !== patient.account;
}

export async function patientRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  /** The clinic's patients the account may see, in list order: last name, first name, number. */
  const visiblePatients = (account: Account): Patient[] => {
    requireRole(account, STAFF_ROLES);
    const rows = [...store.data.patients.values()].filter((patient) => maySeePatient(store.data.emergencyGrants, account, patient));
    return rows.sort(
      (a, b) =>
        a.last_name.localeCompare(b.last_name, 'fr') ||
        a.first_name.localeCompare(b.first_name, 'fr') ||
        a.patient_number.localeCompare(b.patient_number),
    );
  };

  /** The patient of the path, or 404 when it does not exist for this account. */
  const patientOf = (request: FastifyRequest<{ Params: { id: string } }>): Patient => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    const patient = store.data.patients.get(pathId(request.params.id));
    if (!patient || !maySeePatient(store.data.emergencyGrants, account, patient)) throw notFound();
    return patient;
  };

  const checkNationalIdFree = (account: Account, nationalId: string, except: number | null) => {
    if (nationalId.trim() === '') return;
    const wanted = nationalId.replace(/\s+/g, '').toUpperCase();
    for (const other of store.data.patients.values()) {
      if (other.clinic === account.clinic && other.id !== except && other.national_id.replace(/\s+/g, '').toUpperCase() === wanted) {
        throw invalidField('national_id', 'duplicate_national_id');
      }
    }
  };

  app.get('/patients/', async (request) => {
    const account = signedIn(request);
    const query = request.query as Record<string, unknown>;
    let rows = visiblePatients(account);
    const gender = typeof query.gender === 'string' ? query.gender : '';
    if (gender !== '') rows = rows.filter((patient) => patient.gender === gender);
    rows = bySearch(rows, textParam(request, 'search'), (patient) => ({
      texts: [patient.first_name, patient.last_name, patient.patient_number],
      phones: [patient.phone],
    }));
    const page = paginate(request, rows);
    return { ...page, results: page.results.map((patient) => patientRecord(request, context, patient)) };
  });

  app.post('/patients/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    const fields = patientFields(bodyOf(request));
    checkNationalIdFree(account, fields.national_id, null);
    const clinic = account.clinic!;
    const sequence = (store.data.patientSequence.get(clinic) ?? 0) + 1;
    store.data.patientSequence.set(clinic, sequence);
    const now = clinicNow();
    const id = nextId(store.data.patients);
    const patient: Patient = {
      id,
      clinic,
      // The year of the clinic's calendar, which may differ from the UTC one around New Year.
      patient_number: formatPatientNumber(Number(clinicToday().slice(0, 4)), sequence),
      ...fields,
      photo: null,
      is_active: true,
      created_at: now.toISOString(),
      doctors: [],
      account: null,
    };
    store.data.patients.set(id, patient);
    openMedicalRecord(store.data.medicalRecords, patient);
    return reply.code(201).send(patientRecord(request, context, patient));
  });

  // Both before the `{id}` routes, as the real server routes them.
  app.get('/patients/export/', async (request, reply) => {
    const rows = visiblePatients(signedIn(request));
    const csv = toCsv(
      ['patient_number', 'last_name', 'first_name', 'date_of_birth', 'gender', 'phone', 'email', 'blood_type', 'national_id', 'is_active', 'created_at'],
      rows.map((patient) => [
        patient.patient_number,
        patient.last_name,
        patient.first_name,
        patient.date_of_birth,
        patient.gender,
        patient.phone,
        patient.email,
        patient.blood_type,
        patient.national_id,
        patient.is_active,
        patient.created_at,
      ]),
    );
    return sendCsv(reply, csv, 'patients-export.csv');
  });

  app.post('/patients/emergency-access/', async (request) => {
    const account = signedIn(request);
    requireRole(account, ['doctor']);
    const body = bodyOf(request);
    const number = requiredText(body, 'patient_number');
    const reason = requiredText(body, 'reason');
    if (reason.trim().length < REASON_MIN_LENGTH) throw invalidField('reason', 'reason_too_short');
    // Typed at the front desk or read from a slip: case and outer blanks do not matter.
    const wanted = number.trim().toUpperCase();
    const patient = [...store.data.patients.values()].find(
      (candidate) => candidate.clinic === account.clinic && candidate.patient_number === wanted,
    );
    if (!patient) throw invalidField('patient_number', 'unknown_patient_number');
    const now = clinicNow().getTime();
    store.data.emergencyGrants.push({
      account: account.id,
      patient: patient.id,
      reason,
      granted_at: new Date(now).toISOString(),
      expires_at: now + EMERGENCY_GRANT_MS,
    });
    recordAudit(store.data, account, 'emergency_access', 'Patient', patient.id);
    return { patient_number: patient.patient_number, expires_at: new Date(now + EMERGENCY_GRANT_MS).toISOString() };
  });

  app.get<{ Params: { id: string } }>('/patients/:id/', async (request) =>
    patientRecord(request, context, patientOf(request)),
  );

  app.put<{ Params: { id: string } }>('/patients/:id/', async (request): Promise<PatientAnswer> => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, FRONT_DESK_ROLES);
    const fields = patientFields(bodyOf(request));
    checkNationalIdFree(account, fields.national_id, patient.id);
    Object.assign(patient, fields);
    return patientRecord(request, context, patient);
  });

  // Deactivation keeps the patient and the history; the list still shows it.
  app.delete<{ Params: { id: string } }>('/patients/:id/', async (request, reply) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, ['clinic_admin']);
    patient.is_active = false;
    return reply.code(204).send();
  });

  app.post<{ Params: { id: string } }>('/patients/:id/reactivate/', async (request) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, ['clinic_admin']);
    patient.is_active = true;
    return patientRecord(request, context, patient);
  });

  app.get<{ Params: { id: string } }>('/patients/:id/statement-pdf/', async (request, reply) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, STATEMENT_ROLES);
    const clinic = store.clinic(patient.clinic)!;
    const invoices = [...store.data.invoices.values()].filter((invoice) => invoice.patient === patient.id);
    const ids = new Set(invoices.map((invoice) => invoice.id));
    const payments = [...store.data.payments.values()].filter((payment) => ids.has(payment.invoice));
    const logo = store.printLogo(clinic.id);
    // Stamped with the day only: the same statement asked twice in a day is the
    // same file, which lets a test compare the bytes a client saved with its own copy.
    const pdf = await statementPdf({ clinic, logo, patient, invoices, payments, lang: languageOf(request), day: clinicToday() });
    return sendPdf(reply, pdf, `statement-${patient.patient_number}.pdf`);
  });

  app.post<{ Params: { id: string } }>('/patients/:id/photo/', async (request) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, FRONT_DESK_ROLES);
    const photo = await photoUpload(request);
    if (patient.photo !== null) store.data.media.delete(patient.photo);
    // A new address for every upload, so no cache shows the old picture.
    const path = `/media/patients/${patient.id}/photo-${randomBytes(6).toString('hex')}.${photo.type === 'png' ? 'png' : 'jpg'}`;
    store.data.media.set(path, { contentType: `image/${photo.type}`, bytes: photo.bytes });
    patient.photo = path;
    return patientRecord(request, context, patient);
  });

  app.delete<{ Params: { id: string } }>('/patients/:id/photo/', async (request, reply) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, FRONT_DESK_ROLES);
    if (patient.photo !== null) store.data.media.delete(patient.photo);
    patient.photo = null;
    return reply.code(204).send();
  });
}
