import type { Lang } from './language.ts';

/** In priority order: a user's primary role is the first one held. */
export const ROLES = [
  'clinic_admin',
  'doctor',
  'accountant',
  'pharmacist',
  'lab_technician',
  'nurse',
  'secretary',
  'patient',
] as const;

export type Role = (typeof ROLES)[number];

export interface Clinic {
  id: number;
  name: string;
  /** The clinic's own contact address; may be empty. */
  email: string;
  country: string;
  phone: string;
  locale: Lang;
  currency: string;
  inpatient_billing_mode: 'flat' | 'per_room_type';
  inpatient_nightly_rate: string | null;
  vat_enabled: boolean;
  /** Decimal text, a fraction: "0.1800" is 18 %. */
  vat_rate: string;
  /** Media paths; answers turn them into absolute addresses. */
  logo_light: string | null;
  logo_dark: string | null;
  logo_print: string | null;
  favicon: string | null;
}

export interface Account {
  id: number;
  username: string;
  email: string;
  first_name: string;
  last_name: string;
  /** Media path of the photo, or null. */
  photo: string | null;
  roles: Role[];
  language: Lang;
  clinic: number | null;
  doctor_id: number | null;
  is_active: boolean;
  password: PasswordHash;
}

export interface MediaFile {
  contentType: string;
  bytes: Buffer;
}

export interface PasswordHash {
  salt: Buffer;
  hash: Buffer;
}

export interface ActivationCode {
  patient: number;
  /** SHA-256 of the code: the code itself is only in the mail. */
  digest: Buffer;
  /** Milliseconds since the epoch, on the clinic clock. */
  expiresAt: number;
  wrongTries: number;
  spent: boolean;
}

/** A mail the stand-in would have sent; the test controls and the console show it. */
export interface ActivationMail {
  email: string;
  subject: string;
  body: string;
  code: string;
  sent_at: string;
  expires_at: string;
}
