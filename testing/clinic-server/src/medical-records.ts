import type { Patient } from './seed-patients.ts';

/** A patient's one medical record, opened empty when the patient is registered and never deleted. */
export interface MedicalRecord {
  id: number;
  clinic: number;
  patient: number;
  allergies: string;
  medical_history: string;
  observations: string;
}

/** The three texts of a record, all sent on every update. */
export const MEDICAL_RECORD_TEXTS = ['allergies', 'medical_history', 'observations'] as const;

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
