/**
 * The clinic's audit journal: who did what to which record, and when. Kept
 * with the seeded data, so a reset starts it empty.
 */
import { clinicNow } from './clinic-clock.ts';
import type { Account } from './seed.ts';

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
  action: AuditAction;
  /** The server's name of the kind of record, for instance "MedicalRecord". */
  model_name: string;
  object_id: number;
}

export interface AuditData {
  auditEntries: AuditEntry[];
}

export function recordAudit(data: AuditData, account: Account, action: AuditAction, model_name: string, object_id: number): AuditEntry {
  const entry: AuditEntry = {
    id: data.auditEntries.length + 1,
    clinic: account.clinic!,
    created_at: clinicNow().toISOString(),
    user: account.id,
    action,
    model_name,
    object_id,
  };
  data.auditEntries.push(entry);
  return entry;
}
