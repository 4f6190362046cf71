/** Doctor profiles: how an account becomes a doctor. */
import { nextId } from './rules.ts';
import type { Account } from './seed.ts';
import type { Doctor } from './seed-doctors.ts';

export type ProfileFields = Pick<Doctor, 'department' | 'professional_number' | 'specialty' | 'phone'>;

/** A profile for the account, which takes the doctor role and its `doctor_id` with it. */
export function addDoctorProfile(doctors: Map<number, Doctor>, account: Account, fields: ProfileFields): Doctor {
  const doctor: Doctor = { id: nextId(doctors), clinic: account.clinic!, user: account.id, ...fields, is_active: true };
  doctors.set(doctor.id, doctor);
  if (!account.roles.includes('doctor')) account.roles.push('doctor');
  account.doctor_id = doctor.id;
  return doctor;
}
