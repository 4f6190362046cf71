export const LAB_ORDER_STATUSES = ['requested', 'collected', 'in_progress', 'completed', 'validated', 'cancelled'] as const;

export type LabOrderStatus = (typeof LAB_ORDER_STATUSES)[number];

export interface LabTest {
  id: number;
  clinic: number;
  code: string;
  name: string;
  /** Hundredths, VAT included. */
  price: number;
  unit: string;
  /** Hundredths, or null for an open side. */
  reference_min: number | null;
  reference_max: number | null;
  is_active: boolean;
  created_at: string;
}

export interface LabAttachment {
  /** The file name as it was sent: shown, never used as a path or a header. */
  name: string;
  bytes: Buffer;
}

export interface LabResult {
  value: string;
  comment: string;
  is_abnormal: boolean;
  /** Account id of who entered the current value. */
  entered_by: number;
  entered_at: string;
  /** The reason of the last correction; empty while never corrected. */
  correction_reason: string;
  attachment: LabAttachment | null;
}

/** A value a correction replaced, with who had entered it and why it was replaced. */
export interface LabResultHistoryEntry {
  id: number;
  value: string;
  comment: string;
  entered_by: number;
  entered_at: string;
  superseded_at: string;
  /** The reason of the correction that replaced it. */
  reason: string;
  /** Account id of who corrected it. */
  superseded_by: number;
}

/** One ordered test: a copy of the catalogue entry as it stood when ordered. */
export interface LabOrderItem {
  id: number;
  test: number;
  test_name: string;
  test_code: string;
  unit: string;
  reference_min: number | null;
  reference_max: number | null;
  /** Hundredths, VAT included: what validating the order bills. */
  price: number;
  result: LabResult | null;
  history: LabResultHistoryEntry[];
}

export interface LabOrder {
  id: number;
  clinic: number;
  number: string;
  patient: number;
  /** The prescribing doctor's profile id. */
  doctor: number;
  consultation: number | null;
  clinical_note: string;
  status: LabOrderStatus;
  created_at: string;
  collected_at: string | null;
  completed_at: string | null;
  validated_at: string | null;
  /** Account id of who validated the results. */
  validated_by: number | null;
  cancelled_at: string | null;
  /** The draft invoice the validated tests went to. */
  invoice: number | null;
  items: LabOrderItem[];
}

export interface LaboratoryData {
  labTests: Map<number, LabTest>;
  labOrders: Map<number, LabOrder>;
  /** Last order number given, by clinic and year ("1:2026"). */
  labOrderNumbers: Map<string, number>;
  /** Last item and history entry ids given. */
  lastLabItemId: number;
  lastLabHistoryId: number;
}
