/**
 * The clinic's audit journal: who did what to which record, and when. Kept
 * with the seeded data, so a reset brings back the seeded history only.
 * Entries are only ever added, in the order things happen.
 */
import type { Account } from '../model/accounts.ts';
import type { AuditAction, AuditData, AuditEntry } from '../model/audit.ts';
import { clinicNow } from '../shared/clinic-clock.ts';
import { accountName, folded } from '../shared/rules.ts';
import { latestFirst } from '../shared/paging.ts';

/** The kinds of record the journal names, with the words a search may use for each. */
export const AUDIT_MODELS: Record<string, { fr: string; en: string }> = {
  Appointment: { fr: 'Rendez-vous', en: 'Appointment' },
  Clinic: { fr: 'Clinique', en: 'Clinic' },
  Consultation: { fr: 'Consultation', en: 'Consultation' },
  Department: { fr: 'Département', en: 'Department' },
  Doctor: { fr: 'Médecin', en: 'Doctor' },
  Invoice: { fr: 'Facture', en: 'Invoice' },
  LabOrder: { fr: "Demande d'examens", en: 'Lab order' },
  LabTest: { fr: 'Examen (catalogue)', en: 'Lab test (catalog)' },
  MedicalRecord: { fr: 'Dossier médical', en: 'Medical record' },
  Medication: { fr: 'Médicament', en: 'Medication' },
  Admission: { fr: 'Séjour', en: 'Hospital stay' },
  Bed: { fr: 'Lit', en: 'Bed' },
  Room: { fr: 'Chambre', en: 'Room' },
  RoomType: { fr: 'Type de chambre', en: 'Room type' },
  VitalSign: { fr: 'Constantes', en: 'Vital signs' },
  NursingNote: { fr: 'Note de soins', en: 'Nursing note' },
  VisitLog: { fr: 'Visite (registre)', en: 'Visit (log)' },
  Patient: { fr: 'Patient', en: 'Patient' },
  Payment: { fr: 'Paiement', en: 'Payment' },
  Prescription: { fr: 'Prescription', en: 'Prescription' },
  StockBatch: { fr: 'Lot', en: 'Batch' },
  StockMovement: { fr: 'Mouvement de stock', en: 'Stock movement' },
  User: { fr: 'Utilisateur', en: 'User' },
};

export function recordAudit(
  data: AuditData,
  account: Account,
  action: AuditAction,
  model_name: string,
  object_id: number | string,
  at: Date = clinicNow(),
): AuditEntry | null {
  // An account outside any clinic has no journal to write to.
  if (account.clinic === null) return null;
  const entry: AuditEntry = {
    id: data.auditEntries.length + 1,
    clinic: account.clinic,
    created_at: at.toISOString(),
    user: account.id,
    user_display: accountName(account),
    action,
    model_name,
    object_id,
  };
  data.auditEntries.push(entry);
  return entry;
}

export function auditRecord(entry: AuditEntry) {
  return {
    id: entry.id,
    created_at: entry.created_at,
    user_display: entry.user_display,
    action: entry.action,
    model_name: entry.model_name,
    object_id: entry.object_id,
  };
}

// What a search looks into, folded once per entry: the journal may hold a hundred thousand.
const haystacks = new WeakMap<AuditEntry, string>();

function haystack(entry: AuditEntry): string {
  let text = haystacks.get(entry);
  if (text === undefined) {
    const labels = AUDIT_MODELS[entry.model_name];
    text = folded([entry.user_display, entry.model_name, labels?.fr ?? '', labels?.en ?? '', String(entry.object_id)].join('\n'));
    haystacks.set(entry, text);
  }
  return text;
}

export interface AuditFilters {
  clinic: number;
  action: AuditAction | null;
  /** Every word must be found in the user's name, the kind of record (its name or label) or the id. */
  search: string;
  /** Instants in milliseconds, both included; null for no bound. */
  from: number | null;
  to: number | null;
}

/** The clinic's entries that pass the filters, the newest first (the latest added first among equals). */
export function auditEntries(entries: readonly AuditEntry[], filters: AuditFilters): AuditEntry[] {
  const words = folded(filters.search).split(/\s+/).filter(Boolean);
  const rows: AuditEntry[] = [];
  for (let index = entries.length - 1; index >= 0; index--) {
    const entry = entries[index]!;
    if (entry.clinic !== filters.clinic) continue;
    if (filters.action !== null && entry.action !== filters.action) continue;
    if (filters.from !== null || filters.to !== null) {
      const at = Date.parse(entry.created_at);
      if ((filters.from !== null && at < filters.from) || (filters.to !== null && at > filters.to)) continue;
    }
    if (words.length > 0) {
      const text = haystack(entry);
      if (!words.every((word) => text.includes(word))) continue;
    }
    rows.push(entry);
  }
  // Added in the order things happen, so already in order unless the clinic clock was moved back.
  for (let index = 1; index < rows.length; index++) {
    if (rows[index - 1]!.created_at < rows[index]!.created_at) {
      rows.sort(latestFirst('created_at'));
      break;
    }
  }
  return rows;
}

// ---- What a call writes to the journal ----

/** Resources by the address of their list; `:id` stands for any path parameter. Longest first when matched. */
const AUDITED_RESOURCES: [collection: string, model: string][] = [
  ['/accounts/staff/', 'User'],
  ['/accounts/me/', 'User'],
  ['/clinics/', 'Clinic'],
  ['/departments/', 'Department'],
  ['/doctors/', 'Doctor'],
  ['/patients/', 'Patient'],
  ['/appointments/', 'Appointment'],
  ['/visitors/', 'VisitLog'],
  ['/consultations/', 'Consultation'],
  ['/medical-records/', 'MedicalRecord'],
  ['/prescriptions/', 'Prescription'],
  ['/billing/', 'Invoice'],
  ['/payments/', 'Payment'],
  ['/pharmacy/medications/', 'Medication'],
  ['/pharmacy/batches/', 'StockBatch'],
  ['/laboratory/tests/', 'LabTest'],
  ['/laboratory/orders/', 'LabOrder'],
  ['/hospitalization/room-types/', 'RoomType'],
  ['/hospitalization/rooms/', 'Room'],
  ['/hospitalization/beds/', 'Bed'],
  ['/hospitalization/admissions/:id/vitals/', 'VitalSign'],
  ['/hospitalization/admissions/:id/notes/', 'NursingNote'],
  ['/hospitalization/admissions/', 'Admission'],
];

const segments = (path: string) => path.split('/').filter(Boolean);
const RESOURCES = AUDITED_RESOURCES.map(([collection, model]) => ({ parts: segments(collection), model })).sort(
  (a, b) => b.parts.length - a.parts.length,
);

/** Calls whose handlers write their own, more telling entries. */
const SELF_AUDITED = new Set(['POST /patients/emergency-access/', 'POST /laboratory/orders/:id/items/:item/correct/']);

export interface AuditedCall {
  action: AuditAction;
  model: string;
  /** Where the record's id comes from: a path parameter, the answer's `id`, the caller's own account, or none (a whole list). */
  id: { param: string } | 'answer' | 'self' | 'none';
}

/**
 * The entry a successful call makes, from its method and its route as
 * declared (`/billing/:id/cancel/`): creations, changes, cancellations,
 * archiving, role changes, exports and printed documents. Reads make none
 * (a medical record's reading is written by its handler).
 */
export function auditedCall(method: string, route: string): AuditedCall | null {
  if (SELF_AUDITED.has(`${method} ${route}`)) return null;
  const parts = segments(route);
  const resource = RESOURCES.find(({ parts: collection }) =>
    collection.every((part, index) => parts[index] !== undefined && (part === ':id' ? parts[index]!.startsWith(':') : part === parts[index])),
  );
  if (!resource) return null;
  const rest = parts.slice(resource.parts.length);
  const param = rest[0]?.startsWith(':') ? rest[0].slice(1) : null;
  const word = rest.at(-1) ?? '';
  const own = resource.parts.join('/') === 'accounts/me';
  const itemId: AuditedCall['id'] = param !== null ? { param } : own ? 'self' : 'none';
  const model = resource.model;
  if (method === 'GET') {
    if (word === 'export') return { action: 'export', model, id: itemId };
    if (word.endsWith('pdf')) return { action: 'print', model, id: itemId };
    return null;
  }
  if (method === 'POST' && param === null && !own) return { action: 'create', model, id: 'answer' };
  if (method === 'POST' && rest.length > 1) {
    if (word === 'cancel') return { action: 'cancel', model, id: itemId };
    if (word === 'archive') return { action: 'archive', model, id: itemId };
    if (word === 'role') return { action: 'permission_change', model, id: itemId };
  }
  if (['POST', 'PUT', 'PATCH', 'DELETE'].includes(method)) return { action: 'update', model, id: itemId };
  return null;
}
