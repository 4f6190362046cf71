/** A patient's one medical record, as the medical-record resource answers it. */
export interface MedicalRecord {
  id: number;
  patient_display: string;
  allergies: string;
  medical_history: string;
  observations: string;
}

/** What an update sends: always the three texts, as typed. */
export interface MedicalRecordBody {
  allergies: string;
  medical_history: string;
  observations: string;
}

export function medicalRecordBody(record: MedicalRecordBody): MedicalRecordBody {
  return { allergies: record.allergies ?? '', medical_history: record.medical_history ?? '', observations: record.observations ?? '' };
}
