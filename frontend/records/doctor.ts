import { environment } from '../core/environment';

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

export function doctorUrl(id: number | string): string {
  return `${DOCTORS_URL}${id}/`;
}

/** The account's first name and last name, as the doctor lists and headings show them. */
export function doctorDisplayName(doctor: Pick<Doctor, 'user'>): string {
  return `${doctor.user.first_name} ${doctor.user.last_name}`;
}

/** The profile fields, the only ones an edit sends. */
export interface DoctorProfileBody {
  department: number | null;
  professional_number: string;
  specialty: string;
  phone: string;
}

/** A new account and its profile in one request. */
export interface DoctorCreateBody extends DoctorProfileBody {
  username: string;
  email: string;
  first_name: string;
  last_name: string;
  password: string;
}

export type DoctorModel = DoctorCreateBody;

export function emptyDoctorModel(): DoctorModel {
  return {
    username: '',
    email: '',
    first_name: '',
    last_name: '',
    password: '',
    department: null,
    professional_number: '',
    specialty: '',
    phone: '',
  };
}

export function doctorModel(doctor: Doctor): DoctorModel {
  return {
    username: doctor.user.username,
    email: doctor.user.email ?? '',
    first_name: doctor.user.first_name,
    last_name: doctor.user.last_name,
    password: '',
    department: doctor.department ?? null,
    professional_number: doctor.professional_number ?? '',
    specialty: doctor.specialty ?? '',
    phone: doctor.phone ?? '',
  };
}

/** All nine values as typed: nothing trimmed, the phone included. */
export function doctorCreateBody(model: DoctorModel): DoctorCreateBody {
  return { ...model };
}

export function doctorProfileBody(model: DoctorModel): DoctorProfileBody {
  return {
    department: model.department,
    professional_number: model.professional_number,
    specialty: model.specialty,
    phone: model.phone,
  };
}

/** What the profile dialog sends for an existing account. */
export interface DoctorFromStaffBody extends DoctorProfileBody {
  user: number;
}

/** A member the profile dialog may offer: only the role fields matter to it. */
export interface DoctorCandidate {
  id: number;
  first_name: string;
  last_name: string;
  roles?: string[] | null;
  role?: string | null;
}

export interface DoctorCandidateOption {
  id: number;
  label: string;
}

/**
 * The members who may become doctors: not one already, in the server's
 * order; one's own entry says so. The caller asks for active accounts only.
 */
export function doctorCandidates(members: readonly DoctorCandidate[], selfId: number | null, me: string): DoctorCandidateOption[] {
  return members
    .filter((member) => !(Array.isArray(member.roles) ? member.roles.includes('doctor') : member.role === 'doctor'))
    .map((member) => {
      const name = `${member.first_name} ${member.last_name}`;
      return { id: member.id, label: member.id === selfId ? `${name} (${me})` : name };
    });
}

/**
 * The member chosen when the dialog opens: oneself when offered, else none,
 * so that Save never posts for an account the select does not show.
 */
export function initialCandidate(options: readonly DoctorCandidateOption[], selfId: number | null): number | null {
  return selfId !== null && options.some((option) => option.id === selfId) ? selfId : null;
}
