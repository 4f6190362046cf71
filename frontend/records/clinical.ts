import { translate } from '@jsverse/transloco';

import { CurrentUser } from '../core/session/session';
import { Consultation } from './consultation';

/**
 * What the consultation and prescription forms share: who writes in whose
 * name, and how a consultation is offered in a select.
 */

type Roles = readonly string[];

/** The signed-in user's doctor profile, or null for an account without one. */
export function ownDoctorId(user: Pick<CurrentUser, 'doctor_id'> | null | undefined): number | null {
  return user?.doctor_id ?? null;
}

/**
 * A doctor who writes only in his or her own name: holds doctor, not
 * clinic_admin, and has a doctor profile. An administrator chooses the doctor.
 */
export function isSelfDoctor(roles: Roles, doctorId: number | null): boolean {
  return roles.includes('doctor') && !roles.includes('clinic_admin') && doctorId !== null;
}

/** "Aminata Fall"; the username when the account has no name. */
export function userDisplayName(user: Pick<CurrentUser, 'first_name' | 'last_name' | 'username'> | null | undefined): string {
  if (!user) {
    return '';
  }
  return `${user.first_name ?? ''} ${user.last_name ?? ''}`.trim() || user.username;
}

/** How many characters of the chief complaint a consultation option shows. */
export const OPTION_COMPLAINT_LENGTH = 40;

/**
 * "15/01/2025 09:30:00 — Douleur thoracique depuis deux jours, essouf":
 * the local date and time in the language's usual form, then the complaint
 * cut to its first characters, or a word saying there is none.
 */
export function consultationOptionLabel(consultation: Pick<Consultation, 'date' | 'chief_complaint'>, lang: string): string {
  const when = new Date(consultation.date).toLocaleString(lang);
  const complaint = consultation.chief_complaint
    ? consultation.chief_complaint.slice(0, OPTION_COMPLAINT_LENGTH)
    : translate('prescriptions.noComplaint');
  return `${when} — ${complaint}`;
}
