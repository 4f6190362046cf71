/**
 * Consultations, and the rules the clinical records (consultations and
 * prescriptions) share: who reads them, who writes them, in whose name.
 */
import type { Account, Role } from '../model/accounts.ts';
import type { Consultation, ConsultationStatus } from '../model/consultations.ts';
import type { Doctor } from '../model/doctors.ts';
import type { EmergencyGrant, Patient } from '../model/patients.ts';
import { invalidField } from '../shared/errors.ts';
import { holds, isPatientAccount, maySeePatient, type Searched } from '../shared/rules.ts';

/** Who works with consultations and prescriptions at all. */
export const CLINICAL_ROLES: readonly Role[] = ['doctor', 'clinic_admin'];

/** The texts a consultation needs to be completed, in the order of the form. */
export const CONSULTATION_TEXTS = ['chief_complaint', 'diagnosis', 'treatment_plan'] as const;

/** What a clinical record (consultation or prescription) holds that its readers care about. */
export interface ClinicalRecord {
  clinic: number;
  patient: number;
  doctor: number;
  status: string;
}

/** Who reads clinical records at all: the clinical roles, and a patient's account its own finalized ones. */
export function readsClinicalRecords(account: Account): boolean {
  return isPatientAccount(account) || holds(account, CLINICAL_ROLES);
}

/**
 * A patient's account sees the finalized records of its own patient record
 * only, drafts and cancelled ones never. An administrator sees every clinical record of the clinic. A doctor sees
 * his or her own, and the finalized ones of colleagues for the patients he
 * or she may see (emergency accesses included); drafts of others stay
 * private to their authors.
 */
export function seesClinicalRecord(
  account: Account,
  record: ClinicalRecord,
  patient: Patient | undefined,
  grants: readonly EmergencyGrant[],
): boolean {
  if (record.clinic !== account.clinic) return false;
  if (isPatientAccount(account)) return record.status === 'validated' && patient !== undefined && patient.id === record.patient && patient.account === account.id;
  if (!holds(account, CLINICAL_ROLES)) return false;
  if (account.roles.includes('clinic_admin')) return true;
  if (account.doctor_id !== null && record.doctor === account.doctor_id) return true;
  return record.status === 'validated' && patient !== undefined && maySeePatient(grants, account, patient);
}

/** An administrator writes any clinical record; a doctor only his or her own. */
export function mayWriteClinicalRecord(account: Account, record: Pick<ClinicalRecord, 'clinic' | 'doctor'>): boolean {
  if (record.clinic !== account.clinic) return false;
  if (account.roles.includes('clinic_admin')) return true;
  return account.roles.includes('doctor') && account.doctor_id !== null && record.doctor === account.doctor_id;
}

/**
 * The doctor a body names: any doctor profile of the clinic for an
 * administrator (an inactive doctor's old records stay editable), the
 * writer's own profile for anyone else.
 */
export function authorOf(account: Account, doctors: ReadonlyMap<number, Doctor>, value: unknown): number {
  if (value === undefined || value === null || value === '') throw invalidField('doctor', 'required');
  const doctor = typeof value === 'number' ? doctors.get(value) : undefined;
  if (!doctor || doctor.clinic !== account.clinic) throw invalidField('doctor', 'invalid_choice');
  if (!account.roles.includes('clinic_admin') && doctor.id !== account.doctor_id) throw invalidField('doctor', 'not_own_name');
  return doctor.id;
}

export function patientDisplay(patient: Patient | undefined): string {
  return patient ? `${patient.first_name} ${patient.last_name}` : '';
}

/** What a search of clinical records looks into: the patient's names and number. */
export function patientSearched(patient: Patient | undefined): Searched {
  return { texts: patient ? [patient.first_name, patient.last_name, patient.patient_number] : [] };
}

/** The status moves of a consultation: draft → completed → validated, one step at a time. */
export function mayMoveConsultation(from: ConsultationStatus, to: ConsultationStatus): boolean {
  return (from === 'draft' && to === 'completed') || (from === 'completed' && to === 'validated');
}

/** The first of the three texts still blank, which keeps a consultation from being completed; null when all are written. */
export function missingText(consultation: Pick<Consultation, (typeof CONSULTATION_TEXTS)[number]>): (typeof CONSULTATION_TEXTS)[number] | null {
  return CONSULTATION_TEXTS.find((field) => consultation[field].trim() === '') ?? null;
}

// A moment with its offset, so that it names one instant whatever the machine's zone.
const ISO_MOMENT = /^(\d{4})-(\d{2})-(\d{2})T([01]\d|2[0-3]):[0-5]\d(?::[0-5]\d(?:\.\d{1,6})?)?(?:Z|[+-](?:[01]\d|2[0-3]):[0-5]\d)$/;

/** A moment sent as ISO 8601 text with its offset, as toISOString writes it; null when it is none. */
export function parseMoment(text: string): string | null {
  const match = ISO_MOMENT.exec(text);
  if (!match) return null;
  const [, year, month, day] = match.map(Number) as [number, number, number, number];
  // Date would take February 30 for March 2.
  const calendar = new Date(Date.UTC(year, month - 1, day));
  if (calendar.getUTCMonth() !== month - 1 || calendar.getUTCDate() !== day) return null;
  return new Date(text).toISOString();
}
