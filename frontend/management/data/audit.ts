import { environment } from '../../core/environment';
import { labelMap } from '../../core/labels/label-map';
import { filterDay } from '../../core/lists/date-range-filter';

/** The journal; the dashboard's recent-activity card reads it too. */
export const AUDIT_LOG_URL = `${environment.apiBaseUrl}/audit-log/`;

export const AUDIT_ACTIONS = [
  'create',
  'update',
  'cancel',
  'archive',
  'view',
  'print',
  'export',
  'login',
  'login_failed',
  'logout',
  'permission_change',
  'emergency_access',
] as const;
export type AuditAction = (typeof AUDIT_ACTIONS)[number];

/** The kinds of record the server journals, by the server's name for them. */
export const AUDIT_MODELS = [
  'Appointment',
  'Clinic',
  'Consultation',
  'Department',
  'Doctor',
  'Invoice',
  'LabOrder',
  'LabTest',
  'MedicalRecord',
  'Medication',
  'Admission',
  'Bed',
  'Room',
  'RoomType',
  'VitalSign',
  'NursingNote',
  'VisitLog',
  'Patient',
  'Payment',
  'Prescription',
  'StockBatch',
  'StockMovement',
  'User',
] as const;
export type AuditModel = (typeof AUDIT_MODELS)[number];

/** The key order is the order of the action filter's options. */
export const AUDIT_ACTION_LABELS = labelMap('labels.auditAction', AUDIT_ACTIONS);
export const AUDIT_MODEL_LABELS = labelMap('labels.auditModel', AUDIT_MODELS);

/** One journal entry. */
export interface AuditEntry {
  id: number;
  created_at: string;
  user_display: string;
  action: string;
  model_name: string;
  object_id: string | number;
}

const MODEL_BY_LOWER_NAME: ReadonlyMap<string, AuditModel> = new Map(AUDIT_MODELS.map((name) => [name.toLowerCase(), name]));

/** The kind's label whatever the letter case the server wrote it in; an unknown name as it is. */
export function modelLabel(name: string | null | undefined): string {
  const text = name ?? '';
  const model = MODEL_BY_LOWER_NAME.get(text.toLowerCase());
  return model ? AUDIT_MODEL_LABELS[model] : text;
}

/** An action outside the table has no label. */
export function actionLabel(action: string | null | undefined): string {
  return action && Object.hasOwn(AUDIT_ACTION_LABELS, action) ? AUDIT_ACTION_LABELS[action as AuditAction] : '';
}

/** A date from the address: a YYYY-MM-DD day, else none (a hand-edited address may hold anything). */
export function addressDay(text: string | null | undefined): string | undefined {
  return text && filterDay(text) ? text : undefined;
}
