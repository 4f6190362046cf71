/**
 * The laboratory: the test catalogue, orders and their items, results and
 * replaced results; who sees an order, which step each status allows and to
 * whom, and when a result is out of its reference range.
 *
 * Prices and reference bounds are kept in integer hundredths, as invoice
 * amounts are, and written as decimal text ("3.50") only in answers.
 */
import type { Account } from '../model/accounts.ts';
import type { LaboratoryData, LabOrder, LabOrderItem, LabOrderStatus, LabTest } from '../model/laboratory.ts';
import type { Lang } from '../model/language.ts';
import type { EmergencyGrant, Patient } from '../model/patients.ts';
import { holds, maySeePatient } from '../shared/rules.ts';

export const LAB_ORDER_STATUS_LABELS: Record<Lang, Record<LabOrderStatus, string>> = {
  fr: {
    requested: 'Demandé',
    collected: 'Prélevé',
    in_progress: 'En traitement',
    completed: 'Terminé',
    validated: 'Validé',
    cancelled: 'Annulé',
  },
  en: {
    requested: 'Requested',
    collected: 'Sample collected',
    in_progress: 'In progress',
    completed: 'Completed',
    validated: 'Validated',
    cancelled: 'Cancelled',
  },
};

export function emptyLaboratoryData(): LaboratoryData {
  return { labTests: new Map(), labOrders: new Map(), labOrderNumbers: new Map(), lastLabItemId: 0, lastLabHistoryId: 0 };
}

/** A new line of an order for `test`: its name, code, unit, range and price as they stand when ordered, no result yet. */
export function newOrderItem(data: LaboratoryData, test: LabTest): LabOrderItem {
  data.lastLabItemId += 1;
  return {
    id: data.lastLabItemId,
    test: test.id,
    test_name: test.name,
    test_code: test.code,
    unit: test.unit,
    reference_min: test.reference_min,
    reference_max: test.reference_max,
    price: test.price,
    result: null,
    history: [],
  };
}

export function formatLabOrderNumber(year: string, sequence: number): string {
  return `LAB-${year}-${String(sequence).padStart(5, '0')}`;
}

/** The clinic's next order number of the year of `day` (YYYY-MM-DD). */
export function nextLabOrderNumber(data: LaboratoryData, clinic: number, day: string): string {
  const year = day.slice(0, 4);
  const key = `${clinic}:${year}`;
  const sequence = (data.labOrderNumbers.get(key) ?? 0) + 1;
  data.labOrderNumbers.set(key, sequence);
  return formatLabOrderNumber(year, sequence);
}

// ---- Who sees an order ----

/** Who works with the whole clinic's orders. */
const LABORATORY_STAFF = ['lab_technician', 'clinic_admin'] as const;

/** Whether the account reaches the laboratory's orders at all; others get 403. */
export function readsLabOrders(account: Account): boolean {
  return holds(account, ['lab_technician', 'clinic_admin', 'doctor', 'nurse', 'patient']);
}

/**
 * Roles add up. Technicians and administrators see every order of the
 * clinic; a doctor his or her own orders and those of the patients he or she
 * may see; a nurse the validated ones (results for the ward); a patient his
 * or her own validated ones.
 */
export function seesLabOrder(account: Account, order: LabOrder, patient: Patient | undefined, grants: readonly EmergencyGrant[]): boolean {
  if (order.clinic !== account.clinic) return false;
  if (holds(account, LABORATORY_STAFF)) return true;
  if (account.roles.includes('doctor')) {
    if (isPrescriber(account, order)) return true;
    if (patient !== undefined && maySeePatient(grants, account, patient)) return true;
  }
  if (order.status !== 'validated') return false;
  if (account.roles.includes('nurse')) return true;
  return account.roles.includes('patient') && patient !== undefined && patient.account === account.id;
}

/** A doctor account whose profile prescribed the order; an account without a profile never is. */
export function isPrescriber(account: Account, order: Pick<LabOrder, 'doctor'>): boolean {
  return account.roles.includes('doctor') && account.doctor_id !== null && account.doctor_id === order.doctor;
}

// ---- Steps ----

export const LAB_STEPS = ['collect', 'start', 'results', 'attach', 'complete', 'validate', 'cancel', 'correct', 'report'] as const;
export type LabStep = (typeof LAB_STEPS)[number];

type Actor = 'technician' | 'prescriber' | 'prescriber_or_admin';

/** Each step: the status it needs, the status it leaves (null: unchanged) and who takes it. */
export const STEP_TABLE: Record<LabStep, { from: LabOrderStatus; to: LabOrderStatus | null; actor: Actor }> = {
  collect: { from: 'requested', to: 'collected', actor: 'technician' },
  start: { from: 'collected', to: 'in_progress', actor: 'technician' },
  results: { from: 'in_progress', to: null, actor: 'technician' },
  attach: { from: 'in_progress', to: null, actor: 'technician' },
  complete: { from: 'in_progress', to: 'completed', actor: 'technician' },
  validate: { from: 'completed', to: 'validated', actor: 'prescriber' },
  cancel: { from: 'requested', to: 'cancelled', actor: 'prescriber_or_admin' },
  correct: { from: 'validated', to: null, actor: 'technician' },
  report: { from: 'validated', to: null, actor: 'prescriber_or_admin' },
};

export function mayAct(account: Account, order: LabOrder, actor: Actor): boolean {
  switch (actor) {
    case 'technician':
      return account.roles.includes('lab_technician');
    case 'prescriber':
      return isPrescriber(account, order);
    case 'prescriber_or_admin':
      return isPrescriber(account, order) || account.roles.includes('clinic_admin');
  }
}

/** Why the account may not take `step` on the order now: "actor" (403), "status" (400), or null when it may. */
export function stepRefusal(account: Account, order: LabOrder, step: LabStep): 'actor' | 'status' | null {
  const rule = STEP_TABLE[step];
  if (!mayAct(account, order, rule.actor)) return 'actor';
  return order.status === rule.from ? null : 'status';
}

// ---- Out of range ----

/**
 * A result written as a number, with a decimal point or comma ("4,2"), as a
 * number; null for any other text ("Positif", "< 5", "1 200"), which is
 * never out of range.
 */
export function resultNumber(value: string): number | null {
  const text = value.trim().replace(',', '.');
  if (!/^[-+]?(?:\d+(?:\.\d*)?|\.\d+)$/.test(text)) return null;
  return Number(text);
}

/** The value lies outside its bounds (in hundredths; null leaves that side open). */
export function isOutOfRange(value: string, low: number | null, high: number | null): boolean {
  const number = resultNumber(value);
  if (number === null) return false;
  // Bound ÷ 100 is the very double that its decimal text reads as, where value × 100 may be off by a hair (1.1 × 100).
  return (low !== null && number < low / 100) || (high !== null && number > high / 100);
}

export function hasAbnormal(order: Pick<LabOrder, 'items'>): boolean {
  return order.items.some((item) => item.result?.is_abnormal === true);
}

/** The items still without a value, which keep an order from being completed. */
export function itemsWithoutValue(order: Pick<LabOrder, 'items'>): LabOrderItem[] {
  return order.items.filter((item) => item.result === null || item.result.value.trim() === '');
}
