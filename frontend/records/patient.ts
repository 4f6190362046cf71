import { parseIsoDate, toIsoDate } from '../core/dates/iso-date';
import { labelMap } from '../core/labels/label-map';

export const GENDERS = ['male', 'female', 'other'] as const;
export type Gender = (typeof GENDERS)[number];

export const BLOOD_TYPES = ['A+', 'A-', 'B+', 'B-', 'AB+', 'AB-', 'O+', 'O-', 'unknown'] as const;
export type BloodType = (typeof BLOOD_TYPES)[number];

/** The key order is the order of the options in every select that offers them. */
export const GENDER_LABELS = labelMap('labels.gender', GENDERS);
export const BLOOD_TYPE_LABELS = labelMap('labels.bloodType', BLOOD_TYPES);

/** A patient as the server's patient resource answers it. */
export interface Patient {
  id: number;
  /** Given by the server at creation; shown to users as the patient ID. */
  patient_number: string;
  first_name: string;
  last_name: string;
  phone: string;
  email: string;
  /** YYYY-MM-DD, a local calendar date. */
  date_of_birth: string;
  gender: Gender;
  blood_type: BloodType;
  national_id: string;
  /** Changed only through the photo address. */
  photo: string | null;
  is_active: boolean;
  /** The e-mail already belongs to another account: it cannot open the patient portal. */
  portal_email_conflict: boolean;
}

/** What create and update send: these eight keys, all of them, every time. */
export interface PatientBody {
  first_name: string;
  last_name: string;
  phone: string;
  email: string;
  date_of_birth: string;
  gender: Gender;
  blood_type: BloodType;
  national_id: string;
}

/** The patient form's model: the body, with the date of birth as a date value and nothing chosen yet. */
export interface PatientModel extends Omit<PatientBody, 'date_of_birth' | 'gender'> {
  date_of_birth: Date | null;
  gender: Gender | '';
}

export interface EmergencyAccessRequest {
  patient_number: string;
  reason: string;
}

export interface EmergencyAccessAnswer {
  /** The patient whose record was opened, as the server writes the number. */
  patient_number: string;
}

export function emptyPatientModel(): PatientModel {
  return {
    first_name: '',
    last_name: '',
    phone: '',
    email: '',
    date_of_birth: null,
    gender: '',
    blood_type: 'unknown',
    national_id: '',
  };
}

/** A record into the form: the date of birth becomes local midnight of its day, the rest is copied as received. */
export function patientModel(patient: Patient): PatientModel {
  return {
    first_name: patient.first_name,
    last_name: patient.last_name,
    phone: patient.phone,
    email: patient.email ?? '',
    date_of_birth: patient.date_of_birth ? parseIsoDate(patient.date_of_birth) : null,
    gender: patient.gender,
    blood_type: patient.blood_type,
    national_id: patient.national_id ?? '',
  };
}

/**
 * The form into the body: the eight keys and nothing else, values as typed
 * (no trimming), the date as its local calendar day. Called only once the
 * form's rules pass, so the date and the gender are set.
 */
export function patientBody(model: PatientModel): PatientBody {
  return {
    first_name: model.first_name,
    last_name: model.last_name,
    phone: model.phone,
    email: model.email,
    date_of_birth: toIsoDate(model.date_of_birth!),
    gender: model.gender as Gender,
    blood_type: model.blood_type,
    national_id: model.national_id,
  };
}

export function patientDisplayName(patient: Pick<Patient, 'first_name' | 'last_name'>): string {
  return `${patient.first_name} ${patient.last_name}`;
}

/** A picker option: "Awa Diop (PAT-2026-00012)". */
export function patientOptionLabel(patient: Pick<Patient, 'first_name' | 'last_name' | 'patient_number'>): string {
  return `${patient.first_name} ${patient.last_name} (${patient.patient_number})`;
}
