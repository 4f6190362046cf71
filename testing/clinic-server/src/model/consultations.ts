export const CONSULTATION_STATUSES = ['draft', 'completed', 'validated'] as const;

export type ConsultationStatus = (typeof CONSULTATION_STATUSES)[number];

export interface Consultation {
  id: number;
  clinic: number;
  patient: number;
  /** The doctor profile's id. */
  doctor: number;
  appointment: number | null;
  /** The instant of the encounter, as toISOString writes it. */
  date: string;
  is_follow_up: boolean;
  chief_complaint: string;
  diagnosis: string;
  treatment_plan: string;
  status: ConsultationStatus;
  created_at: string;
}

export interface ConsultationData {
  consultations: Map<number, Consultation>;
}

export const PRESCRIPTION_STATUSES = ['draft', 'validated', 'cancelled'] as const;

export type PrescriptionStatus = (typeof PRESCRIPTION_STATUSES)[number];

export interface PrescriptionItem {
  id: number;
  medication_name: string;
  dosage: string;
  frequency: string;
  duration: string;
  /** At least 1; need not be whole (1.5 bottles). */
  quantity: number;
  instructions: string;
}

export interface Prescription {
  id: number;
  clinic: number;
  patient: number;
  doctor: number;
  consultation: number;
  notes: string;
  items: PrescriptionItem[];
  status: PrescriptionStatus;
  created_at: string;
}

export interface PrescriptionData {
  prescriptions: Map<number, Prescription>;
  /** The last line id given: lines are numbered anew at every save. */
  prescriptionItemSequence: { last: number };
}
