import { environment } from '../../core/environment';

/** Where the doctor profiles live: the source of every doctor picker. */
export const DOCTORS_URL = `${environment.apiBaseUrl}/doctors/`;

/** The staff account behind a doctor profile. */
export interface DoctorUser {
  /** The account's id, not the profile's. */
  id: number;
  username: string;
  first_name: string;
  last_name: string;
  email: string;
  photo: string | null;
}

/** A doctor profile as the doctor resource answers it. */
export interface Doctor {
  /** The profile's id: the one appointments, consultations and pickers use. */
  id: number;
  user: DoctorUser;
  /** The department's id, or null. */
  department: number | null;
  professional_number: string;
  specialty: string;
  phone: string;
  is_active: boolean;
}

/** "Aminata Fall"; the username when the account has no name. */
export function doctorLabel(doctor: Pick<Doctor, 'user'>): string {
  const name = `${doctor.user.first_name ?? ''} ${doctor.user.last_name ?? ''}`.trim();
  return name || doctor.user.username;
}

/** How many doctors a picker offers: the first page of the list only. */
export const DOCTOR_CHOICES_SIZE = 100;

/** The picker's request: the active doctors, of one department when one is given. */
export function activeDoctorsRequest(department: number | null): { url: string; params: Record<string, number | boolean> } {
  return {
    url: DOCTORS_URL,
    params: { page_size: DOCTOR_CHOICES_SIZE, is_active: true, ...(department === null ? {} : { department }) },
  };
}

/** Every doctor, active or not: a clinical record may name a doctor who has since left. */
export function allDoctorsRequest(): { url: string; params: Record<string, number> } {
  return { url: DOCTORS_URL, params: { page_size: DOCTOR_CHOICES_SIZE } };
}
