import { labelMap } from '../core/labels/label-map';

/** The key order is the order of the status filter's options. */
export const PRESCRIPTION_STATUSES = ['draft', 'validated', 'cancelled'] as const;
export type PrescriptionStatus = (typeof PRESCRIPTION_STATUSES)[number];

export const PRESCRIPTION_STATUS_LABELS = labelMap('labels.prescriptionStatus', PRESCRIPTION_STATUSES);

/** Nothing changes a prescription in these any more. */
export const LOCKED_PRESCRIPTION_STATUSES: ReadonlySet<string> = new Set<PrescriptionStatus>(['validated', 'cancelled']);

/** One medication line. */
export interface PrescriptionItem {
  /** Given by the server; a line added in the form has none. */
  id?: number;
  medication_name: string;
  dosage: string;
  frequency: string;
  duration: string;
  /** At least 1, not necessarily whole; null while the field is empty. */
  quantity: number | null;
  instructions: string;
}

/** A prescription as the prescription resource answers it. */
export interface Prescription {
  id: number;
  patient: number;
  patient_display: string;
  doctor: number;
  doctor_display: string;
  consultation: number;
  notes: string;
  items: PrescriptionItem[];
  status: PrescriptionStatus;
  created_at: string;
}

/** A line as sent: the server numbers the lines itself. */
export type PrescriptionItemBody = Omit<PrescriptionItem, 'id'>;

/** What create and update send. */
export interface PrescriptionBody {
  consultation: number;
  patient: number;
  doctor: number;
  notes: string;
  items: PrescriptionItemBody[];
}

export type PrescriptionStatusChange = Exclude<PrescriptionStatus, 'draft'>;

/** The prescription form's model. */
export interface PrescriptionModel {
  patient: number | null;
  doctor: number | null;
  consultation: number | null;
  notes: string;
  items: PrescriptionItem[];
}

/** A line as the "add" button appends it. */
export function blankLine(): PrescriptionItem {
  return { medication_name: '', dosage: '', frequency: '', duration: '', quantity: 1, instructions: '' };
}

export function emptyPrescriptionModel(doctor: number | null = null): PrescriptionModel {
  return { patient: null, doctor, consultation: null, notes: '', items: [blankLine()] };
}

/** A stored prescription into the form; one without lines gets a blank one. */
export function prescriptionModel(prescription: Prescription): PrescriptionModel {
  const items = (prescription.items ?? []).map((item) => ({ ...item }));
  return {
    patient: prescription.patient,
    doctor: prescription.doctor,
    consultation: prescription.consultation,
    notes: prescription.notes ?? '',
    items: items.length > 0 ? items : [blankLine()],
  };
}

/**
 * The form into a body; called once the rules pass. An edit sends the
 * patient and the consultation of the stored prescription, which the form
 * cannot change; every line goes without its `id`, otherwise as it stands.
 */
export function prescriptionBody(model: PrescriptionModel, stored: Pick<Prescription, 'patient' | 'consultation'> | null): PrescriptionBody {
  return {
    consultation: stored ? stored.consultation : model.consultation!,
    patient: stored ? stored.patient : model.patient!,
    doctor: model.doctor!,
    notes: model.notes,
    items: model.items.map(({ id: _id, ...line }) => line),
  };
}

/** Removes one line; the last one stays. */
export function withoutLine(items: readonly PrescriptionItem[], index: number): PrescriptionItem[] {
  return items.length <= 1 ? [...items] : items.filter((_, at) => at !== index);
}

export function isPrescriptionLocked(status: string): boolean {
  return LOCKED_PRESCRIPTION_STATUSES.has(status);
}

type Roles = readonly string[];

/**
 * The form's PDF button: any user but a doctor who writes in his or her own
 * name, who gets it on his or her own prescriptions only.
 */
export function canDownloadPdfInForm(selfDoctor: boolean, ownDoctorId: number | null, prescription: Pick<Prescription, 'doctor'> | null): boolean {
  return !selfDoctor || (prescription !== null && prescription.doctor === ownDoctorId);
}

/**
 * A row's PDF button: users who are not doctors and administrators on every
 * row, a doctor on his or her own. A doctor without a doctor profile gets it
 * on none, where the form would offer it.
 */
export function canDownloadPdfInList(roles: Roles, ownDoctorId: number | null, row: Pick<Prescription, 'doctor'>): boolean {
  return !roles.includes('doctor') || roles.includes('clinic_admin') || row.doctor === ownDoctorId;
}
