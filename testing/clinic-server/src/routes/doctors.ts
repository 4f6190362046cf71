import type { FastifyInstance, FastifyRequest } from 'fastify';
import { signedIn, type AppContext } from '../context.ts';
import { flagParam, idParam, paginate, textParam } from '../paging.ts';
import { STAFF_ROLES, bySearch, clinicRecordById, isPatientAccount, ofClinic, requireRole } from '../rules.ts';
import type { Account } from '../seed.ts';
import type { Doctor } from '../seed-doctors.ts';
import { mediaUrl } from '../urls.ts';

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
    const page = paginate(request, rows);
    return {
      ...page,
      results: page.results.map(({ doctor, user }) => (patient ? bookableDoctor(doctor, user) : doctorRecord(request, doctor, user))),
    };
  });

  app.get<{ Params: { id: string } }>('/doctors/:id/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    const doctor = clinicRecordById(account, store.data.doctors, request.params.id);
    return doctorRecord(request, doctor, userOf(doctor));
  });
}
