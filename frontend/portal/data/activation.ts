import { toIsoDate } from '../../core/dates/iso-date';

export type ActivationStep = 'identify' | 'verify' | 'done';

/** What the patient proves himself or herself with, as the identity form holds it. */
export interface IdentityModel {
  patient_number: string;
  phone: string;
  date_of_birth: Date | null;
}

export interface ActivationIdentity {
  patient_number: string;
  phone: string;
  /** YYYY-MM-DD. */
  date_of_birth: string;
}

export interface ActivationCredentials {
  code: string;
  username: string;
  password: string;
}

/** The longest code the page lets through; its characters are the server's to judge. */
export const ACTIVATION_CODE_MAX_LENGTH = 6;

export function emptyIdentity(): IdentityModel {
  return { patient_number: '', phone: '', date_of_birth: null };
}

export function emptyCredentials(): ActivationCredentials {
  return { code: '', username: '', password: '' };
}

/** The identity as sent, typed texts untouched; called once the rules pass, so the date is set. */
export function activationIdentity(model: IdentityModel): ActivationIdentity {
  return { patient_number: model.patient_number, phone: model.phone, date_of_birth: toIsoDate(model.date_of_birth!) };
}
