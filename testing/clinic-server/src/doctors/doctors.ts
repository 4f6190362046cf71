/** Doctor profiles: how an account becomes a doctor. */
import type { Account } from '../model/accounts.ts';
import type { Department, Doctor } from '../model/doctors.ts';
import { optionalText, requiredText } from '../shared/body.ts';
import { invalidField, requiredField } from '../shared/errors.ts';
import { accountName, nextId } from '../shared/rules.ts';

export type ProfileFields = Pick<Doctor, 'department' | 'professional_number' | 'specialty' | 'phone'>;

/** A profile for the account, which takes the doctor role and its `doctor_id` with it. */
export function addDoctorProfile(doctors: Map<number, Doctor>, account: Account, fields: ProfileFields): Doctor {
  const doctor: Doctor = { id: nextId(doctors), clinic: account.clinic!, user: account.id, ...fields, is_active: true };
  doctors.set(doctor.id, doctor);
  if (!account.roles.includes('doctor')) account.roles.push('doctor');
  account.doctor_id = doctor.id;
  return doctor;
}

/**
 * The profile members of a body. `department` is null or a department of
 * the clinic that is not archived; a profile may keep the one it has.
 */
export function profileFields(body: Record<string, unknown>, departments: Map<number, Department>, clinic: number, kept: number | null): ProfileFields {
  const specialty = requiredText(body, 'specialty').trim();
  if (specialty === '') throw requiredField('specialty');
  const professional_number = requiredText(body, 'professional_number').trim();
  if (professional_number === '') throw requiredField('professional_number');
  const raw = body.department;
  let department: number | null = null;
  if (raw !== undefined && raw !== null && raw !== '') {
    const id = typeof raw === 'number' ? raw : typeof raw === 'string' && /^\d+$/.test(raw) ? Number(raw) : NaN;
    const found = departments.get(id);
    if (!found || found.clinic !== clinic) throw invalidField('department', 'unknown_department');
    if (found.status === 'archived' && found.id !== kept) throw invalidField('department', 'department_archived_choice');
    department = found.id;
  }
  // As typed: the number is read by people and by the text-message service.
  const phone = optionalText(body, 'phone');
  return { department, professional_number, specialty, phone };
}

/** "Dr Mamadou Ndiaye", as the lists and the printed documents name a doctor. */
export function doctorDisplay(doctors: ReadonlyMap<number, Doctor>, accounts: ReadonlyMap<number, Account>, id: number): string {
  const user = accounts.get(doctors.get(id)?.user ?? NaN);
  return user ? `Dr ${accountName(user)}` : '';
}
