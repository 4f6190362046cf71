import type { MedicalRecord, Patient } from '../model/patients.ts';

/** Opens the empty record of a patient being registered. */
export function openMedicalRecord(records: Map<number, MedicalRecord>, patient: Patient): MedicalRecord {
  const record: MedicalRecord = {
    // Records are never deleted, so the ids run from 1 without a gap.
    id: records.size + 1,
    clinic: patient.clinic,
    patient: patient.id,
    allergies: '',
    medical_history: '',
    observations: '',
  };
  records.set(record.id, record);
  return record;
}
