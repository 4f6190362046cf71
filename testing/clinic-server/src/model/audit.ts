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

export interface AuditEntry {
  id: number;
  clinic: number;
  created_at: string;
  /** The acting account's id. */
  user: number;
  /** The acting account's name when it acted: the journal keeps what was true then. */
  user_display: string;
  action: AuditAction;
  /** The server's name of the kind of record, for instance "MedicalRecord". */
  model_name: string;
  /** The record's id; empty for an action on a whole list (an export). */
  object_id: number | string;
}

export interface AuditData {
  auditEntries: AuditEntry[];
}
