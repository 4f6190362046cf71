/**
 * Rules every resource shares: who may act, which clinic's records an
 * account sees, which patients a doctor sees, how a search matches, and how
 * accounts come into being. Route modules call these rather than writing
 * their own.
 */
import type { Account, Role } from '../model/accounts.ts';
import type { EmergencyGrant, Patient } from '../model/patients.ts';
import { clinicNow } from './clinic-clock.ts';
import { forbidden, invalidField, notFound } from './errors.ts';

/** Every role but patient. */
export const STAFF_ROLES: readonly Role[] = ['clinic_admin', 'doctor', 'accountant', 'pharmacist', 'lab_technician', 'nurse', 'secretary'];

/** The front desk: who registers patients, books for anyone and receives visitors. */
export const FRONT_DESK_ROLES: readonly Role[] = ['secretary', 'clinic_admin'];

/** Who manages the clinic itself: staff, doctors, departments, settings, the audit log and reports. */
export const CLINIC_ADMIN: readonly Role[] = ['clinic_admin'];

/** The office roles whose landing page is the dashboard. */
export const DASHBOARD_ROLES: readonly Role[] = ['doctor', 'secretary', 'accountant', 'clinic_admin'];

export function holds(account: Account, roles: readonly Role[]): boolean {
  return account.roles.some((role) => roles.includes(role));
}

/** 403 for an account holding none of `roles`, whatever the client offered it. */
export function requireRole(account: Account, roles: readonly Role[]): void {
  if (!holds(account, roles)) throw forbidden();
}

/** The number of a path's `{id}`; NaN when it is not one, which no record has. */
export function pathId(raw: string): number {
  return /^\d+$/.test(raw) ? Number(raw) : NaN;
}

/**
 * The id a new record of `records` gets: one above the highest. A loop, not
 * a spread into Math.max, which overflows the stack on a benchmark's
 * hundreds of thousands of records.
 */
export function nextId(records: Map<number, unknown>): number {
  let highest = 0;
  for (const id of records.keys()) if (id > highest) highest = id;
  return highest + 1;
}

/** The records of the account's clinic: every answer is scoped to it. */
export function ofClinic<T extends { clinic: number }>(account: Account, records: Iterable<T>): T[] {
  return [...records].filter((record) => record.clinic === account.clinic);
}

/** The record of a path's `{id}`; 404 when it does not exist in the account's clinic. */
export function clinicRecordById<T extends { clinic: number }>(account: Account, records: Map<number, T>, rawId: string): T {
  const record = records.get(pathId(rawId));
  if (!record || record.clinic !== account.clinic) throw notFound();
  return record;
}

/**
 * A doctor whose only staff role is doctor sees the patients he or she
 * treats, plus those opened by an emergency access. Any other staff role
 * works on the whole patient list of the clinic.
 */
export function restrictedToOwnPatients(account: Account): boolean {
  return account.roles.includes('doctor') && !holds(account, STAFF_ROLES.filter((role) => role !== 'doctor'));
}

export function hasEmergencyAccess(grants: readonly EmergencyGrant[], account: Account, patient: Patient): boolean {
  const now = clinicNow().getTime();
  return grants.some((grant) => grant.account === account.id && grant.patient === patient.id && grant.expires_at > now);
}

/** Whether a staff account sees this patient of its clinic. */
export function maySeePatient(grants: readonly EmergencyGrant[], account: Account, patient: Patient): boolean {
  if (patient.clinic !== account.clinic) return false;
  if (!restrictedToOwnPatients(account)) return true;
  const treats = account.doctor_id !== null && patient.doctors.includes(account.doctor_id);
  return treats || hasEmergencyAccess(grants, account, patient);
}

/** Whether the account is a patient's own: its calls reach that patient's records and nothing else. */
export function isPatientAccount(account: Account): boolean {
  return account.roles.includes('patient');
}

/**
 * The patient record a patient's account is linked to, in its clinic;
 * undefined when none is (its lists are then empty and its ids 404). Every
 * call a patient's account reaches starts from here, whatever the query or
 * the body name, so a client never widens what it sees.
 */
export function ownPatient(patients: ReadonlyMap<number, Patient>, account: Account): Patient | undefined {
  if (!isPatientAccount(account)) return undefined;
  for (const patient of patients.values()) {
    if (patient.account === account.id && patient.clinic === account.clinic) return patient;
  }
  return undefined;
}

/** Whether `patientId` is the caller's own patient record. */
export function isOwnPatient(patients: ReadonlyMap<number, Patient>, account: Account, patientId: number): boolean {
  return ownPatient(patients, account)?.id === patientId;
}

/** Lower case without accents, so that "keita" finds "Keïta". */
export function folded(text: string): string {
  return text.normalize('NFD').replace(/\p{Diacritic}/gu, '').toLowerCase();
}

/** Digits with the blanks, "+", "-" and parentheses of a written phone number, and nothing else. */
const PHONE_WORD = /^[\d\s+\-()]*\d[\d\s+\-()]*$/;

export function isPhoneWord(word: string): boolean {
  return PHONE_WORD.test(word);
}

/** What a search looks into for one row. */
export interface Searched {
  /** Names, numbers, codes: matched ignoring case and accents. */
  texts: readonly string[];
  /** Phone numbers: matched by their digits, and only by a word that is itself a phone number. */
  phones?: readonly string[];
}

/**
 * The search of every list: each word of `query` must be found in one of
 * the row's texts, ignoring case and accents; a word written as a phone
 * number may instead be found among the digits of the row's phones. So
 * "77 412" finds "+221 77 412 36 58", while "Barsk1x" looks at names only.
 * A query of blanks (or none) keeps every row.
 */
export function bySearch<T>(rows: readonly T[], query: string, searched: (row: T) => Searched): T[] {
  const words = folded(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return [...rows];
  const phoneDigits = words.map((word) => (isPhoneWord(word) ? word.replace(/\D/g, '') : null));
  return rows.filter((row) => {
    const { texts, phones = [] } = searched(row);
    const haystack = folded(texts.join('\n'));
    const digits = phones.map((phone) => phone.replace(/\D/g, ''));
    return words.every((word, index) => {
      if (haystack.includes(word)) return true;
      const wanted = phoneDigits[index];
      return wanted !== null && wanted !== undefined && digits.some((number) => number.includes(wanted));
    });
  });
}

/**
 * Adds an account under the next free id. Every way an account comes into
 * being goes through here, so an e-mail address is never held twice (case
 * and outer blanks aside): a second one is refused with 400 on `email`.
 */
export function addAccount(accounts: Map<number, Account>, draft: Omit<Account, 'id'>): Account {
  const email = draft.email.trim();
  const wanted = email.toLowerCase();
  for (const other of accounts.values()) {
    if (other.email.trim().toLowerCase() === wanted) throw invalidField('email', 'email_taken', { email });
  }
  const account: Account = { ...draft, email, id: Math.max(0, ...accounts.keys()) + 1 };
  accounts.set(account.id, account);
  return account;
}

/** How a person on the staff is named to others: first and last name, else the user name. */
export function accountName(account: Account): string {
  return `${account.first_name} ${account.last_name}`.trim() || account.username;
}

/** The account of a seeded username; seeded records link to accounts this way, never by a fixed id. */
export function accountByUsername(accounts: Map<number, Account>, username: string): Account {
  for (const account of accounts.values()) if (account.username === username) return account;
  throw new Error(`no account "${username}"`);
}
