/** Patients: the list, registration, the export, one patient, its changes, deactivation and reactivation. */
import type { FastifyInstance } from 'fastify';
import type { Patient } from '../../model/patients.ts';
import { openMedicalRecord } from '../medical-records.ts';
import { patientAccess, type PatientAnswer, patientFields, patientRecord } from '../patient-access.ts';
import { formatPatientNumber } from '../seed.ts';
import { bodyOf } from '../../shared/body.ts';
import { clinicNow, clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { toCsv } from '../../shared/csv.ts';
import { sendCsv } from '../../shared/downloads.ts';
import { paginate, textParam } from '../../shared/paging.ts';
import { bySearch, FRONT_DESK_ROLES, nextId, requireRole } from '../../shared/rules.ts';

export async function patientRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { visiblePatients, patientOf, checkNationalIdFree } = patientAccess(context);

  app.get('/patients/', async (request) => {
    const account = signedIn(request);
    const query = request.query as Record<string, unknown>;
    let rows = visiblePatients(account);
    const gender = typeof query.gender === 'string' ? query.gender : '';
    if (gender !== '') rows = rows.filter((patient) => patient.gender === gender);
    rows = bySearch(rows, textParam(request, 'search'), (patient) => ({
      texts: [patient.first_name, patient.last_name, patient.patient_number],
      phones: [patient.phone],
    }));
    return paginate(request, rows, (patient) => patientRecord(request, context, patient));
  });

  app.post('/patients/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    const fields = patientFields(bodyOf(request));
    checkNationalIdFree(account, fields.national_id, null);
    const clinic = account.clinic!;
    const sequence = (store.data.patientSequence.get(clinic) ?? 0) + 1;
    store.data.patientSequence.set(clinic, sequence);
    const now = clinicNow();
    const id = nextId(store.data.patients);
    const patient: Patient = {
      id,
      clinic,
      // The year of the clinic's calendar, which may differ from the UTC one around New Year.
      patient_number: formatPatientNumber(Number(clinicToday().slice(0, 4)), sequence),
      ...fields,
      photo: null,
      is_active: true,
      created_at: now.toISOString(),
      doctors: [],
      account: null,
    };
    store.data.patients.set(id, patient);
    openMedicalRecord(store.data.medicalRecords, patient);
    return reply.code(201).send(patientRecord(request, context, patient));
  });

  // Both before the `{id}` routes, as the real server routes them.
  app.get('/patients/export/', async (request, reply) => {
    const rows = visiblePatients(signedIn(request));
    const csv = toCsv(
      ['patient_number', 'last_name', 'first_name', 'date_of_birth', 'gender', 'phone', 'email', 'blood_type', 'national_id', 'is_active', 'created_at'],
      rows.map((patient) => [
        patient.patient_number,
        patient.last_name,
        patient.first_name,
        patient.date_of_birth,
        patient.gender,
        patient.phone,
        patient.email,
        patient.blood_type,
        patient.national_id,
        patient.is_active,
        patient.created_at,
      ]),
    );
    return sendCsv(reply, csv, 'patients-export.csv');
  });

  app.get<{ Params: { id: string } }>('/patients/:id/', async (request) =>
    patientRecord(request, context, patientOf(request)),
  );

  app.put<{ Params: { id: string } }>('/patients/:id/', async (request): Promise<PatientAnswer> => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, FRONT_DESK_ROLES);
    const fields = patientFields(bodyOf(request));
    checkNationalIdFree(account, fields.national_id, patient.id);
    Object.assign(patient, fields);
    return patientRecord(request, context, patient);
  });

  // Deactivation keeps the patient and the history; the list still shows it.
  app.delete<{ Params: { id: string } }>('/patients/:id/', async (request, reply) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, ['clinic_admin']);
    patient.is_active = false;
    return reply.code(204).send();
  });

  app.post<{ Params: { id: string } }>('/patients/:id/reactivate/', async (request) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, ['clinic_admin']);
    patient.is_active = true;
    return patientRecord(request, context, patient);
  });
}
