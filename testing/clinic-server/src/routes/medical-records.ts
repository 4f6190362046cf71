import type { FastifyInstance, FastifyRequest } from 'fastify';
import { recordAudit } from '../audit.ts';
import { bodyOf } from '../body.ts';
import { patientDisplay, patientSearched } from '../consultations.ts';
import { signedIn, type AppContext } from '../context.ts';
import { invalidField, notFound, requiredField } from '../errors.ts';
import { MEDICAL_RECORD_TEXTS, type MedicalRecord } from '../medical-records.ts';
import { idParam, paginate, textParam } from '../paging.ts';
import { bySearch, isPatientAccount, maySeePatient, ownPatient, pathId, requireRole } from '../rules.ts';
import type { Account } from '../seed.ts';

/**
 * Doctors only: the medical records are not shown to any other role,
 * administrators included. A patient's account reads its own record's list,
 * and nothing else.
 */
export async function medicalRecordRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  const medicalRecordAnswer = (record: MedicalRecord) => ({
    id: record.id,
    patient: record.patient,
    patient_display: patientDisplay(store.data.patients.get(record.patient)),
    allergies: record.allergies,
    medical_history: record.medical_history,
    observations: record.observations,
  });

  /** Scoped as the patients are: a doctor with no other staff role sees those he or she treats or was opened. */
  const sees = (account: Account, record: MedicalRecord): boolean => {
    const patient = store.data.patients.get(record.patient);
    return patient !== undefined && maySeePatient(store.data.emergencyGrants, account, patient);
  };

  const recordOf = (request: FastifyRequest<{ Params: { id: string } }>): MedicalRecord => {
    const account = signedIn(request);
    requireRole(account, ['doctor']);
    const record = store.data.medicalRecords.get(pathId(request.params.id));
    if (!record || !sees(account, record)) throw notFound();
    return record;
  };

  app.get('/medical-records/', async (request) => {
    const account = signedIn(request);
    const patient = idParam(request, 'patient');
    let rows: MedicalRecord[];
    if (isPatientAccount(account)) {
      // From the caller's own record; the query only narrows.
      const own = ownPatient(store.data.patients, account);
      rows = [...store.data.medicalRecords.values()].filter((record) => own !== undefined && record.patient === own.id && (patient === null || patient === own.id));
    } else {
      requireRole(account, ['doctor']);
      rows = [...store.data.medicalRecords.values()].filter((record) => (patient === null || record.patient === patient) && sees(account, record));
    }
    rows = bySearch(rows, textParam(request, 'search'), (record) => patientSearched(store.data.patients.get(record.patient)));
    // In the order of the patient list: last name, first name, number.
    const key = (record: MedicalRecord) => store.data.patients.get(record.patient)!;
    rows.sort(
      (a, b) =>
        key(a).last_name.localeCompare(key(b).last_name, 'fr') ||
        key(a).first_name.localeCompare(key(b).first_name, 'fr') ||
        key(a).patient_number.localeCompare(key(b).patient_number),
    );
    const page = paginate(request, rows);
    return { ...page, results: page.results.map(medicalRecordAnswer) };
  });

  // Every opening of a record is written to the audit journal.
  app.get<{ Params: { id: string } }>('/medical-records/:id/', async (request) => {
    const record = recordOf(request);
    recordAudit(store.data, signedIn(request), 'view', 'MedicalRecord', record.id);
    return medicalRecordAnswer(record);
  });

  app.put<{ Params: { id: string } }>('/medical-records/:id/', async (request) => {
    const record = recordOf(request);
    const body = bodyOf(request);
    // All three, as sent (blanks kept): a missing one would otherwise wipe what is stored.
    const texts = MEDICAL_RECORD_TEXTS.map((field) => {
      const value = body[field];
      if (value === undefined || value === null) throw requiredField(field);
      if (typeof value !== 'string') throw invalidField(field);
      return [field, value] as const;
    });
    Object.assign(record, Object.fromEntries(texts));
    return medicalRecordAnswer(record);
  });
}
