import type { FastifyInstance, FastifyRequest } from 'fastify';
import { addStaffAccount, isStaffAccount, newAccountFields } from '../../accounts/staff.ts';
import { addDoctorProfile, profileFields, type ProfileFields } from '../doctors.ts';
import type { Account } from '../../model/accounts.ts';
import type { Doctor } from '../../model/doctors.ts';
import { bodyOf } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, requiredField } from '../../shared/errors.ts';
import { flagParam, idParam, paginate, textParam } from '../../shared/paging.ts';
import {
  bySearch,
  CLINIC_ADMIN,
  clinicRecordById,
  isPatientAccount,
  ofClinic,
  requireRole,
  STAFF_ROLES,
} from '../../shared/rules.ts';
import { mediaUrl } from '../../shared/urls.ts';

export function doctorRecord(request: FastifyRequest, doctor: Doctor, user: Account) {
  return {
    id: doctor.id,
    user: {
      id: user.id,
      username: user.username,
      first_name: user.first_name,
      last_name: user.last_name,
      email: user.email,
      photo: mediaUrl(request, user.photo),
    },
    department: doctor.department,
    professional_number: doctor.professional_number,
    specialty: doctor.specialty,
    phone: doctor.phone,
    is_active: doctor.is_active,
  };
}

/** A doctor as a patient books with him or her: the names, nothing of the staff record. */
function bookableDoctor(doctor: Doctor, user: Account) {
  return { id: doctor.id, user: { username: user.username, first_name: user.first_name, last_name: user.last_name } };
}

/** Read by every staff role: the doctor list is the source of every doctor picker. */
export async function doctorRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const userOf = (doctor: Doctor): Account => {
    const user = store.account(doctor.user);
    if (!user) throw new Error(`doctor ${doctor.id} has no account`);
    return user;
  };

  app.get('/doctors/', async (request) => {
    const account = signedIn(request);
    // A patient books with the clinic's active doctors and learns their names only.
    const patient = isPatientAccount(account);
    if (!patient) requireRole(account, STAFF_ROLES);
    let rows = ofClinic(account, store.data.doctors.values()).map((doctor) => ({ doctor, user: userOf(doctor) }));
    if (patient) rows = rows.filter(({ doctor }) => doctor.is_active);
    const active = flagParam(request, 'is_active');
    if (active !== null) rows = rows.filter(({ doctor }) => doctor.is_active === active);
    const department = idParam(request, 'department');
    if (department !== null) rows = rows.filter(({ doctor }) => doctor.department === department);
    rows = bySearch(rows, textParam(request, 'search'), ({ doctor, user }) =>
      patient
        ? { texts: [user.first_name, user.last_name, user.username] }
        : { texts: [user.first_name, user.last_name, user.username, doctor.specialty, doctor.professional_number], phones: [doctor.phone] },
    );
    // By name, as the pickers show them.
    rows.sort(
      (a, b) =>
        a.user.last_name.localeCompare(b.user.last_name, 'fr') ||
        a.user.first_name.localeCompare(b.user.first_name, 'fr') ||
        a.doctor.id - b.doctor.id,
    );
    return paginate(request, rows, ({ doctor, user }) => (patient ? bookableDoctor(doctor, user) : doctorRecord(request, doctor, user)));
  });

  app.get<{ Params: { id: string } }>('/doctors/:id/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    const doctor = clinicRecordById(account, store.data.doctors, request.params.id);
    return doctorRecord(request, doctor, userOf(doctor));
  });

  // Changes are the administrator's.
  const profileOf = (request: FastifyRequest & { params: { id: string } }) => {
    const account = signedIn(request);
    requireRole(account, CLINIC_ADMIN);
    return { account, doctor: clinicRecordById(account, store.data.doctors, request.params.id) };
  };

  const addProfile = (account: Account, fields: ProfileFields) => addDoctorProfile(store.data.doctors, account, fields);

  // A new account and its profile together.
  app.post('/doctors/', async (request, reply) => {
    const caller = signedIn(request);
    requireRole(caller, CLINIC_ADMIN);
    const body = bodyOf(request);
    const accountFields = newAccountFields(store.data.accounts, body);
    const fields = profileFields(body, store.data.departments, caller.clinic!, null);
    const language = store.clinic(caller.clinic!)?.locale ?? 'fr';
    const user = addStaffAccount(store.data.accounts, caller.clinic!, accountFields, [], language);
    return reply.code(201).send(doctorRecord(request, addProfile(user, fields), user));
  });

  // A profile for an account of the clinic that has none: it keeps its roles and adds "doctor".
  app.post('/doctors/from-staff/', async (request, reply) => {
    const caller = signedIn(request);
    requireRole(caller, CLINIC_ADMIN);
    const body = bodyOf(request);
    const raw = body.user;
    if (raw === undefined || raw === null || raw === '') throw requiredField('user');
    const user = typeof raw === 'number' ? store.account(raw) : undefined;
    if (!user || user.clinic !== caller.clinic || !isStaffAccount(user)) throw invalidField('user', 'unknown_account');
    if (!user.is_active) throw invalidField('user', 'account_inactive');
    if (user.roles.includes('doctor') || user.doctor_id !== null) throw invalidField('user', 'already_doctor');
    const fields = profileFields(body, store.data.departments, caller.clinic!, null);
    return reply.code(201).send(doctorRecord(request, addProfile(user, fields), user));
  });

  // The profile only: names and e-mail belong to the staff account.
  app.put<{ Params: { id: string } }>('/doctors/:id/', async (request) => {
    const { account, doctor } = profileOf(request);
    Object.assign(doctor, profileFields(bodyOf(request), store.data.departments, account.clinic!, doctor.department));
    return doctorRecord(request, doctor, userOf(doctor));
  });

  // Soft: the profile stays, inactive, with its history; there is no reactivation.
  app.delete<{ Params: { id: string } }>('/doctors/:id/', async (request, reply) => {
    const { doctor } = profileOf(request);
    doctor.is_active = false;
    return reply.code(204).send();
  });
}
