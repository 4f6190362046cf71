/** Patients as the routes reach them: the body's fields, the photo upload, who sees which patient, the JSON shape. */
import type { FastifyRequest } from 'fastify';
import { imageType, PHOTO_MAX_BYTES } from '../accounts/routes/accounts.ts';
import type { Account, Role } from '../model/accounts.ts';
import { BLOOD_TYPES, type BloodType, type Gender, GENDERS, type Patient } from '../model/patients.ts';
import { optionalText, requiredChoice, requiredEmail, requiredText } from '../shared/body.ts';
import { clinicToday, isCalendarDate } from '../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../shared/context.ts';
import { invalidField, notFound, requiredField } from '../shared/errors.ts';
import { maySeePatient, pathId, requireRole, STAFF_ROLES } from '../shared/rules.ts';
import { mediaUrl } from '../shared/urls.ts';

export const STATEMENT_ROLES: readonly Role[] = ['secretary', 'accountant', 'clinic_admin'];
export const EMERGENCY_GRANT_MS = 24 * 60 * 60 * 1000;
export const REASON_MIN_LENGTH = 10;

export type PatientAnswer = ReturnType<typeof patientRecord>;

export type PatientFields = Pick<
  Patient,
  'first_name' | 'last_name' | 'phone' | 'email' | 'date_of_birth' | 'gender' | 'blood_type' | 'national_id'
>;

/** The eight keys the client sends on every create and update, checked in the order of its form. */
export function patientFields(body: Record<string, unknown>): PatientFields {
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
export async function photoUpload(request: FastifyRequest): Promise<{ type: 'png' | 'jpeg'; bytes: Buffer }> {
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
export function portalEmailConflict(context: AppContext, patient: Patient): boolean {
  const email = patient.email.trim();
  if (email === '') return false;
  const owner = context.store.accountByEmail(email);
  return owner !== undefined && owner.id !== patient.account;
}

export function patientAccess(context: AppContext) {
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
  return { visiblePatients, patientOf, checkNationalIdFree };
}
