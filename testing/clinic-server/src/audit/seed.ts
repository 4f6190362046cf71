/**
 * The demo clinic's journal history: months of the everyday actions of its
 * staff, dated before the clinic clock's present, oldest first. The same on
 * every reset for the same clock.
 */
import type { Account, Role } from '../model/accounts.ts';
import type { AuditAction, AuditEntry } from '../model/audit.ts';
import { addDays, clinicDayOf, clinicInstant } from '../shared/clinic-clock.ts';
import { accountName } from '../shared/rules.ts';

/** Who does what, and how often against the others. */
const HABITS: { roles: Role[]; action: AuditAction; model: string; weight: number }[] = [
  { roles: ['secretary', 'clinic_admin'], action: 'create', model: 'Patient', weight: 6 },
  { roles: ['secretary', 'clinic_admin'], action: 'update', model: 'Patient', weight: 4 },
  { roles: ['secretary', 'doctor'], action: 'create', model: 'Appointment', weight: 8 },
  { roles: ['secretary', 'doctor'], action: 'update', model: 'Appointment', weight: 6 },
  { roles: ['secretary'], action: 'cancel', model: 'Appointment', weight: 1 },
  { roles: ['secretary'], action: 'print', model: 'Appointment', weight: 2 },
  { roles: ['secretary'], action: 'create', model: 'VisitLog', weight: 3 },
  { roles: ['doctor'], action: 'create', model: 'Consultation', weight: 6 },
  { roles: ['doctor'], action: 'update', model: 'Consultation', weight: 5 },
  { roles: ['doctor'], action: 'view', model: 'MedicalRecord', weight: 6 },
  { roles: ['doctor'], action: 'update', model: 'MedicalRecord', weight: 2 },
  { roles: ['doctor'], action: 'create', model: 'Prescription', weight: 4 },
  { roles: ['doctor'], action: 'print', model: 'Prescription', weight: 2 },
  { roles: ['doctor'], action: 'emergency_access', model: 'Patient', weight: 0.2 },
  { roles: ['accountant', 'secretary'], action: 'create', model: 'Invoice', weight: 4 },
  { roles: ['accountant'], action: 'update', model: 'Invoice', weight: 3 },
  { roles: ['accountant', 'clinic_admin'], action: 'cancel', model: 'Invoice', weight: 0.3 },
  { roles: ['accountant'], action: 'print', model: 'Invoice', weight: 2 },
  { roles: ['accountant'], action: 'create', model: 'Payment', weight: 4 },
  { roles: ['accountant'], action: 'export', model: 'Payment', weight: 0.3 },
  { roles: ['pharmacist'], action: 'create', model: 'StockBatch', weight: 2 },
  { roles: ['pharmacist'], action: 'update', model: 'Medication', weight: 1.5 },
  { roles: ['pharmacist'], action: 'archive', model: 'Medication', weight: 0.2 },
  { roles: ['clinic_admin'], action: 'create', model: 'User', weight: 0.3 },
  { roles: ['clinic_admin'], action: 'update', model: 'User', weight: 0.5 },
  { roles: ['clinic_admin'], action: 'permission_change', model: 'User', weight: 0.3 },
  { roles: ['clinic_admin'], action: 'update', model: 'Department', weight: 0.2 },
  { roles: ['clinic_admin'], action: 'archive', model: 'Department', weight: 0.05 },
  { roles: ['clinic_admin'], action: 'update', model: 'Clinic', weight: 0.1 },
  { roles: ['clinic_admin'], action: 'export', model: 'Patient', weight: 0.2 },
  { roles: ['clinic_admin'], action: 'print', model: 'Clinic', weight: 0.2 },
];

const DEFAULT_DAYS = 120;
const DEFAULT_PER_DAY = 12;
const LONG_DAYS = 730;
const OPENING = '07:30';
const WORKING_DAY_MS = 11.5 * 60 * 60 * 1000;

/** A small seeded generator, so the history is the same on every run. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface AuditSeedOptions {
  now: Date;
  /** At least this many entries (benchmarks): then spread over two years rather than four months. */
  count?: number;
  /** Ids of the records of each kind, to name real ones where there are. */
  recordIds: (model: string) => readonly number[];
}

export function seedAudit(clinic: number, accounts: Map<number, Account>, options: AuditSeedOptions): AuditEntry[] {
  const staff = [...accounts.values()].filter((account) => account.clinic === clinic && account.is_active && account.roles.some((role) => role !== 'patient'));
  const habits = HABITS.map((habit) => ({ ...habit, actors: staff.filter((account) => account.roles.some((role) => habit.roles.includes(role))) })).filter(
    (habit) => habit.actors.length > 0,
  );
  const totalWeight = habits.reduce((sum, habit) => sum + habit.weight, 0);
  const count = Math.max(DEFAULT_DAYS * DEFAULT_PER_DAY, options.count ?? 0);
  const days = count > DEFAULT_DAYS * DEFAULT_PER_DAY ? LONG_DAYS : DEFAULT_DAYS;
  // Working hours, 07:30 to 19:00, of the days before the clinic's today.
  const firstDay = addDays(clinicDayOf(options.now), -days);
  const step = (days * WORKING_DAY_MS) / count;
  const dayStarts = new Map<number, number>();
  const instantAt = (position: number) => {
    const day = Math.min(days - 1, Math.floor(position / WORKING_DAY_MS));
    if (!dayStarts.has(day)) dayStarts.set(day, clinicInstant(addDays(firstDay, day), OPENING).getTime());
    return dayStarts.get(day)! + Math.floor(position - day * WORKING_DAY_MS);
  };
  const next = random(clinic * 7919 + count);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)]!;

  const idsByModel = new Map<string, readonly number[]>();
  const idsOf = (model: string) => {
    if (!idsByModel.has(model)) idsByModel.set(model, options.recordIds(model));
    return idsByModel.get(model)!;
  };
  const entries: AuditEntry[] = [];
  const add = (at: number, account: Account, action: AuditAction, model_name: string, object_id: number | string) =>
    entries.push({ id: entries.length + 1, clinic, created_at: new Date(at).toISOString(), user: account.id, user_display: accountName(account), action, model_name, object_id });

  for (let index = 0; index < count; index++) {
    const at = instantAt((index + next() * 0.9) * step);
    const roll = next();
    // One in six is a sign-in, now and then a failed one or a sign-out.
    if (roll < 1 / 6) {
      const account = pick(staff);
      const action: AuditAction = roll < 0.01 ? 'login_failed' : roll < 0.03 ? 'logout' : 'login';
      add(at, account, action, 'User', account.id);
      continue;
    }
    let choice = next() * totalWeight;
    const habit = habits.find((candidate) => (choice -= candidate.weight) < 0) ?? habits[habits.length - 1]!;
    const account = pick(habit.actors);
    const ids = idsOf(habit.model);
    const objectId = habit.action === 'export' ? '' : ids.length > 0 ? pick(ids) : 1 + Math.floor(next() * 60);
    add(at, account, habit.action, habit.model, objectId);
  }
  return entries;
}
