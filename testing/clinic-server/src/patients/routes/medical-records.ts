import type { FastifyInstance, FastifyRequest } from 'fastify';
import { recordAudit } from '../../audit/audit.ts';
import { patientDisplay, patientSearched } from '../../consultations/consultations.ts';
import { isInBed } from '../../hospitalization/hospitalization.ts';
import type { Account, Role } from '../../model/accounts.ts';
import { MEDICAL_RECORD_TEXTS, type MedicalRecord } from '../../model/patients.ts';
import { bodyOf } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, notFound, requiredField } from '../../shared/errors.ts';
import { idParam, paginate, textParam } from '../../shared/paging.ts';
import { bySearch, isPatientAccount, maySeePatient, ownPatient, pathId, requireRole } from '../../shared/rules.ts';

const READ_ROLES: readonly Role[] = ['doctor', 'nurse'];

/**
 * Doctors, and the nurses of the ward for a patient lying in a bed: the
 * medical records are not shown to any other role, administrators included.
 * Only doctors write them. A patient's account reads its own record's list,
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

  /**
   * A doctor's are scoped as the patients are (a doctor with no other staff
   * role sees those he or she treats or was opened); a nurse reads the
   * record of a patient admitted to a bed, while the stay lasts.
   */
  const sees = (account: Account, record: MedicalRecord, writing = false): boolean => {
    const patient = store.data.patients.get(record.patient);
    if (patient === undefined || patient.clinic !== account.clinic) return false;
    if (account.roles.includes('doctor') && maySeePatient(store.data.emergencyGrants, account, patient)) return true;
    return !writing && account.roles.includes('nurse') && isInBed(store.data, patient.clinic, patient.id);
  };

  const recordOf = (request: FastifyRequest<{ Params: { id: string } }>, writing = false): MedicalRecord => {
    const account = signedIn(request);
    requireRole(account, writing ? ['doctor'] : READ_ROLES);
    const record = store.data.medicalRecords.get(pathId(request.params.id));
    if (!record || !sees(account, record, writing)) throw notFound();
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
      requireRole(account, READ_ROLES);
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
    return paginate(request, rows, medicalRecordAnswer);
  });

  // Every opening of a record is written to the audit journal.
  app.get<{ Params: { id: string } }>('/medical-records/:id/', async (request) => {
    const record = recordOf(request);
    recordAudit(store.data, signedIn(request), 'view', 'MedicalRecord', record.id);
    return medicalRecordAnswer(record);
  });

  app.put<{ Params: { id: string } }>('/medical-records/:id/', async (request) => {
    const record = recordOf(request, true);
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
