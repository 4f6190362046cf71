/** Hospital stays: the list, one stay, and a new admission (planned or straight into a bed). */
import type { FastifyInstance } from 'fastify';
import { createStay } from '../hospitalization.ts';
import { ADMISSIONS_PATH, stayAccess } from '../stay-access.ts';
import { requireDoctorProfile, STAY_READ_ROLES } from '../wards.ts';
import { STAY_STATUSES } from '../../model/hospitalization.ts';
import { bodyOf, optionalText } from '../../shared/body.ts';
import { clinicToday, isCalendarDate } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, requiredField } from '../../shared/errors.ts';
import { choiceParam, idParam, paginate, textParam } from '../../shared/paging.ts';
import { bySearch, maySeePatient, ofClinic, requireRole } from '../../shared/rules.ts';

export async function admissionRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { stayRecord, stayOf, actorOf, bedOf, announceAdmission } = stayAccess(context);

  app.get(ADMISSIONS_PATH, async (request) => {
    const account = signedIn(request);
    requireRole(account, STAY_READ_ROLES);
    let rows = ofClinic(account, store.data.stays.values());
    const status = choiceParam(request, 'status', STAY_STATUSES);
    if (status !== null) rows = rows.filter((stay) => stay.status === status);
    const patient = idParam(request, 'patient');
    if (patient !== null) rows = rows.filter((stay) => stay.patient === patient);
    rows = bySearch(rows, textParam(request, 'search'), (stay) => {
      const person = store.data.patients.get(stay.patient);
      return { texts: [stay.number, person?.first_name ?? '', person?.last_name ?? '', person?.patient_number ?? ''] };
    });
    // The latest first.
    rows.sort((a, b) => b.created_at.localeCompare(a.created_at) || b.id - a.id);
    return paginate(request, rows, stayRecord);
  });

  app.get<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/`, async (request) => stayRecord(stayOf(request)));

  app.post(ADMISSIONS_PATH, async (request, reply) => {
    const account = signedIn(request);
    const doctor = requireDoctorProfile(account);
    const body = bodyOf(request);

    const patientId = body.patient;
    if (patientId === undefined || patientId === null || patientId === '' || patientId === 0) throw requiredField('patient');
    const patient = typeof patientId === 'number' ? store.data.patients.get(patientId) : undefined;
    if (!patient || !maySeePatient(store.data.emergencyGrants, account, patient)) throw invalidField('patient', 'unknown_patient');
    if (!patient.is_active) throw invalidField('patient', 'patient_inactive');

    const departmentId = body.department;
    if (departmentId === undefined || departmentId === null || departmentId === '' || departmentId === 0) throw requiredField('department');
    const department = typeof departmentId === 'number' ? store.data.departments.get(departmentId) : undefined;
    if (!department || department.clinic !== account.clinic) throw invalidField('department', 'unknown_department');
    if (department.status !== 'active') throw invalidField('department', 'department_not_active');

    const reason = optionalText(body, 'reason').trim();
    if (reason === '') throw requiredField('reason');

    const bed = bedOf(body, false);
    let planned_for: string | null = null;
    if (bed === null && body.planned_for !== undefined && body.planned_for !== null && body.planned_for !== '') {
      if (typeof body.planned_for !== 'string' || !isCalendarDate(body.planned_for)) throw invalidField('planned_for', 'invalid_date');
      if (body.planned_for < clinicToday()) throw invalidField('planned_for', 'date_in_past');
      planned_for = body.planned_for;
    }

    const stay = createStay(
      store.data,
      { clinic: account.clinic!, patient: patient.id, department: department.id, doctor, reason, planned_for, bed },
      actorOf(account),
    );
    if (stay.status === 'admitted') announceAdmission(stay);
    return reply.code(201).send(stayRecord(stay));
  });

}
