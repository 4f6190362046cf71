/**
 * A patient's own portal account: finding the patient record that the
 * typed identity names, the verification code mailed to the record's
 * address, and the rules on that code.
 */
import { createHash, randomInt, timingSafeEqual } from 'node:crypto';
import type { ActivationCode } from '../model/accounts.ts';
import type { Patient } from '../model/patients.ts';

export const ACTIVATION_CODE_MINUTES = 15;
/** Wrong codes a code survives; the fifth spends it. */
export const ACTIVATION_MAX_TRIES = 5;

export interface Identity {
  patient_number: string;
  phone: string;
  date_of_birth: string;
}

/** "pat-2025-00008 " and "PAT-2025-00008" are one number: case and blanks do not count. */
export function samePatientNumber(typed: string, recorded: string): boolean {
  const plain = (text: string) => text.replace(/\s+/g, '').toUpperCase();
  return plain(typed) !== '' && plain(typed) === plain(recorded);
}

/**
 * Whether a typed phone is the recorded one. Only digits count; the typed
 * number may carry the country code (after "+", "00" or nothing) or leave
 * it out, and may keep the national leading 0. The recorded number's
 * country code is its first group after "+" ("+221 77 300 12 12"); one
 * recorded without blanks ("+221773001212") may drop one to three leading
 * digits, the lengths a country code has.
 */
export function samePhone(typed: string, recorded: string): boolean {
  const digits = typed.replace(/\D/g, '').replace(/^0+/, '');
  const full = recorded.replace(/\D/g, '').replace(/^0+/, '');
  if (digits.length < 6 || full === '') return false;
  if (digits === full) return true;
  const written = recorded.trim();
  if (!written.startsWith('+')) return false;
  const group = /^\+\s*(\d{1,3})[\s\-.()]/.exec(written);
  const codeLengths = group ? [group[1]!.length] : [1, 2, 3];
  return codeLengths.some((length) => full.slice(length).replace(/^0+/, '') === digits);
}

/** The one active patient whose number, phone and birth date all match; undefined for none, or for more than one. */
export function matchingPatient(patients: Iterable<Patient>, identity: Identity): Patient | undefined {
  const found: Patient[] = [];
  for (const patient of patients) {
    if (!patient.is_active || patient.date_of_birth !== identity.date_of_birth.trim()) continue;
    if (samePatientNumber(identity.patient_number, patient.patient_number) && samePhone(identity.phone, patient.phone)) found.push(patient);
  }
  return found.length === 1 ? found[0] : undefined;
}

export function newActivationCode(): string {
  return String(randomInt(0, 1_000_000)).padStart(6, '0');
}

export function codeDigest(code: string): Buffer {
  return createHash('sha256').update(code).digest();
}

/** Whether the code may still be used at `now`: not spent, not out of date. */
export function isUsable(ticket: ActivationCode | undefined, now: number): ticket is ActivationCode {
  return ticket !== undefined && !ticket.spent && ticket.expiresAt > now;
}

/**
 * Checks `typed` against a usable code; a wrong one counts a try, and the
 * last allowed try spends the code.
 */
export function tryCode(ticket: ActivationCode, typed: string): boolean {
  if (timingSafeEqual(codeDigest(typed.trim()), ticket.digest)) return true;
  ticket.wrongTries += 1;
  if (ticket.wrongTries >= ACTIVATION_MAX_TRIES) ticket.spent = true;
  return false;
}
