export const BED_STATUSES = ['free', 'occupied', 'cleaning', 'out_of_service'] as const;

export type BedStatus = (typeof BED_STATUSES)[number];

export const STAY_STATUSES = ['planned', 'admitted', 'discharged', 'cancelled'] as const;

export type StayStatus = (typeof STAY_STATUSES)[number];

export interface RoomType {
  id: number;
  clinic: number;
  name: string;
  /** Hundredths of the clinic's currency. */
  nightly_rate: number;
  is_active: boolean;
}

export interface Room {
  id: number;
  clinic: number;
  number: string;
  department: number;
  room_type: number;
  is_active: boolean;
}

export interface Bed {
  id: number;
  clinic: number;
  room: number;
  label: string;
  status: BedStatus;
  is_active: boolean;
}

/** One line of a stay's bed history; the beds as they were written when the move was made. */
export interface BedMove {
  transferred_at: string;
  from_bed: string | null;
  to_bed: string;
  reason: string;
  transferred_by: string;
}

export interface Stay {
  id: number;
  clinic: number;
  /** "HOS-" + year + "-" + five-digit sequence of the clinic and year. */
  number: string;
  status: StayStatus;
  patient: number;
  department: number;
  /** The bed the patient lies in while admitted; the bed left stays named after discharge. */
  bed: number | null;
  /** The creating doctor's profile id: the attending doctor. */
  doctor: number | null;
  reason: string;
  planned_for: string | null;
  admitted_at: string | null;
  discharged_at: string | null;
  nights: number | null;
  invoice: number | null;
  discharge_summary: string;
  transfers: BedMove[];
  created_at: string;
}

/** One set of measurements; temperature and weight in tenths, the others whole. */
export interface VitalSet {
  id: number;
  clinic: number;
  stay: number;
  recorded_at: string;
  recorded_by: number;
  values: Partial<Record<VitalKey, number>>;
}

export interface NursingNote {
  id: number;
  clinic: number;
  stay: number;
  note: string;
  recorded_at: string;
  recorded_by: number;
}

export interface HospitalizationData {
  roomTypes: Map<number, RoomType>;
  rooms: Map<number, Room>;
  beds: Map<number, Bed>;
  stays: Map<number, Stay>;
  vitalSets: Map<number, VitalSet>;
  nursingNotes: Map<number, NursingNote>;
  /** Last stay number given, by clinic and year ("1:2026"). */
  stayNumbers: Map<string, number>;
}

/**
 * The plausible bounds of each measurement, as the recording dialog offers
 * them; `tenths` marks the two kept to one decimal, the others are whole.
 */
export const VITAL_FIELDS = [
  { key: 'temperature', unit: '°C', min: 30, max: 45, tenths: true },
  { key: 'systolic', unit: 'mmHg', min: 40, max: 300, tenths: false },
  { key: 'diastolic', unit: 'mmHg', min: 20, max: 200, tenths: false },
  { key: 'pulse', unit: '/min', min: 20, max: 250, tenths: false },
  { key: 'respiratory_rate', unit: '/min', min: 4, max: 80, tenths: false },
  { key: 'oxygen_saturation', unit: '%', min: 0, max: 100, tenths: false },
  { key: 'weight', unit: 'kg', min: 0.3, max: 500, tenths: true },
  { key: 'pain', unit: '/10', min: 0, max: 10, tenths: false },
] as const;

export type VitalKey = (typeof VITAL_FIELDS)[number]['key'];
