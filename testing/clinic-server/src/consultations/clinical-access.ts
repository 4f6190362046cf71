/** How the consultation, prescription and laboratory routes reach clinical records and the patient a body names. */
import type { FastifyRequest } from 'fastify';
import {
  type ClinicalRecord,
  mayWriteClinicalRecord,
  patientDisplay,
  patientSearched,
  readsClinicalRecords,
  seesClinicalRecord,
} from './consultations.ts';
import { doctorDisplay } from '../doctors/doctors.ts';
import { isInBed } from '../hospitalization/hospitalization.ts';
import type { Account } from '../model/accounts.ts';
import type { Patient } from '../model/patients.ts';
import { type AppContext, signedIn } from '../shared/context.ts';
import { ApiFailure, forbidden, invalidField, notFound, requiredField } from '../shared/errors.ts';
import { choiceParam, idParam, textParam } from '../shared/paging.ts';
import { bySearch, isPatientAccount, maySeePatient, ownPatient, pathId } from '../shared/rules.ts';

/**
 * The patient a clinical record's body names: one the account may see, or
 * `kept`, the patient of the record being edited, which stays acceptable.
 */
export function patientOfBody(context: AppContext, account: Account, value: unknown, kept?: number): Patient {
  if (value === undefined || value === null || value === '') throw requiredField('patient');
  const { patients, emergencyGrants } = context.store.data;
  const patient = typeof value === 'number' ? patients.get(value) : undefined;
  if (!patient || patient.clinic !== account.clinic) throw invalidField('patient', 'invalid_choice');
  if (patient.id !== kept && !maySeePatient(emergencyGrants, account, patient)) throw invalidField('patient', 'invalid_choice');
  return patient;
}

type ById = { Params: { id: string } };

/**
 * How the consultation and prescription routes reach their records: which
 * the account sees, the one of a path (404 when not seen), the one of a path
 * open to a change (403 to anyone but its author or an administrator, then
 * `lockedFailure` once it is locked), and the rows of a list with its
 * `status`, `patient` and `search` filters.
 */
export function clinicalAccess<T extends ClinicalRecord & { id: number }>(
  context: AppContext,
  records: () => Map<number, T>,
  statuses: readonly T['status'][],
  lockedFailure: (record: T) => ApiFailure | null,
  options: { wardNursesRead?: boolean } = {},
) {
  const { store } = context;
  // With `wardNursesRead`, a nurse reads the finalized records of a patient
  // lying in a bed, while the stay lasts: the stay page's patient file.
  const wardNurse = (account: Account) => options.wardNursesRead === true && account.roles.includes('nurse');
  const readsClinical = (account: Account) => readsClinicalRecords(account) || wardNurse(account);
  const sees = (account: Account, record: ClinicalRecord) =>
    seesClinicalRecord(account, record, store.data.patients.get(record.patient), store.data.emergencyGrants) ||
    (wardNurse(account) &&
      record.clinic === account.clinic &&
      record.status === 'validated' &&
      isInBed(store.data, record.clinic, record.patient));

  const recordOf = (request: FastifyRequest<ById>): T => {
    const account = signedIn(request);
    if (!readsClinical(account)) throw forbidden();
    const record = records().get(pathId(request.params.id));
    if (!record || !sees(account, record)) throw notFound();
    return record;
  };

  const changeableOf = (request: FastifyRequest<ById>): T => {
    const record = recordOf(request);
    if (!mayWriteClinicalRecord(signedIn(request), record)) throw forbidden();
    const locked = lockedFailure(record);
    if (locked !== null) throw locked;
    return record;
  };

  const listed = (request: FastifyRequest): T[] => {
    const account = signedIn(request);
    if (!readsClinical(account)) throw forbidden();
    const status = choiceParam(request, 'status', statuses);
    const patient = idParam(request, 'patient');
    // A patient's account starts from its own record: the query only narrows that.
    const own = isPatientAccount(account) ? ownPatient(store.data.patients, account) : null;
    if (own === undefined) return [];
    const rows: T[] = [];
    for (const record of records().values()) {
      if (own !== null && record.patient !== own.id) continue;
      if (status !== null && record.status !== status) continue;
      if (patient !== null && record.patient !== patient) continue;
      if (sees(account, record)) rows.push(record);
    }
    return bySearch(rows, textParam(request, 'search'), (record) => patientSearched(store.data.patients.get(record.patient)));
  };

  /** The patient and the doctor as the answers show them. */
  const people = (record: ClinicalRecord & { id: number }) => {
    const { patients, doctors, accounts } = store.data;
    return {
      id: record.id,
      patient: record.patient,
      patient_display: patientDisplay(patients.get(record.patient)),
      doctor: record.doctor,
      doctor_display: doctorDisplay(doctors, accounts, record.doctor),
    };
  };

  return { sees, recordOf, changeableOf, listed, people };
}
