export const GENDERS = ['male', 'female', 'other'] as const;

export type Gender = (typeof GENDERS)[number];

export const BLOOD_TYPES = ['A+', 'A-', 'B+', 'B-', 'AB+', 'AB-', 'O+', 'O-', 'unknown'] as const;

export type BloodType = (typeof BLOOD_TYPES)[number];

export interface Patient {
  id: number;
  clinic: number;
  /** "PAT-" + year of registration + "-" + five-digit sequence of the clinic. */
  patient_number: string;
  first_name: string;
  last_name: string;
  phone: string;
  email: string;
  /** YYYY-MM-DD. */
  date_of_birth: string;
  gender: Gender;
  blood_type: BloodType;
  national_id: string;
  /** Media path of the photo, or null. */
  photo: string | null;
  is_active: boolean;
  created_at: string;
  /** `doctor_id`s of the doctors who treat the patient: a doctor's lists hold only these patients. */
  doctors: number[];
  /** The patient's own portal account, whose e-mail is no conflict. */
  account: number | null;
}

/** A doctor's 24-hour access to a patient he or she does not treat. */
export interface EmergencyGrant {
  account: number;
  patient: number;
  reason: string;
  granted_at: string;
  /** Milliseconds since the epoch. */
  expires_at: number;
}

export interface PatientData {
  patients: Map<number, Patient>;
  emergencyGrants: EmergencyGrant[];
  /** Last patient sequence number given, by clinic. */
  patientSequence: Map<number, number>;
}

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
