import { numberText } from '../core/forms/number-text';
import { labelMap } from '../core/labels/label-map';
import { ToneTable } from '../core/labels/status-tone';

/** A bound as the server gives it: a number, decimal text ("3.50") or nothing. */
export type Bound = number | string | null;

/** An entry of the test catalogue. */
export interface LabTest {
  id: number;
  code: string;
  name: string;
  price: string;
  unit: string;
  reference_min: Bound;
  reference_max: Bound;
  is_active: boolean;
}

/** What the test form sends on create and on edit: all six keys every time. */
export interface LabTestBody {
  code: string;
  name: string;
  price: number;
  unit: string;
  reference_min: number | null;
  reference_max: number | null;
}

/** A cleared number field may read as null, empty text or NaN. */
export type NumberInput = number | null | '';

export interface LabTestModel {
  code: string;
  name: string;
  price: NumberInput;
  unit: string;
  reference_min: NumberInput;
  reference_max: NumberInput;
}

export interface LabResult {
  value: string;
  comment: string;
  is_abnormal: boolean;
  entered_by_display: string;
  entered_at: string;
  correction_reason: string | null;
  attachment_name: string | null;
}

export interface LabResultHistoryEntry {
  id: number;
  value: string;
  entered_by_display: string;
  entered_at: string;
  superseded_at: string;
}

/** One ordered test: its name, code, unit and bounds were copied when ordering. */
export interface LabOrderItem {
  id: number;
  test_name: string;
  test_code: string;
  unit: string;
  reference_min: Bound;
  reference_max: Bound;
  result: LabResult | null;
  history?: LabResultHistoryEntry[];
}

export const LAB_ORDER_STATUSES = ['requested', 'collected', 'in_progress', 'completed', 'validated', 'cancelled'] as const;
export type LabOrderStatus = (typeof LAB_ORDER_STATUSES)[number];

export const LAB_ORDER_STATUS_LABELS = labelMap('labels.labOrderStatus', LAB_ORDER_STATUSES);

/** Orders read otherwise than the shared table: a completed order still waits for its doctor. */
export const LAB_ORDER_STATUS_TONES: ToneTable = {
  requested: 'warning',
  collected: 'info',
  in_progress: 'info',
  completed: 'warning',
  validated: 'success',
  cancelled: 'neutral',
};

export interface LabOrder {
  id: number;
  number: string;
  status: LabOrderStatus;
  has_abnormal: boolean;
  patient_display: string;
  doctor: number;
  doctor_display: string;
  created_at: string;
  collected_at: string | null;
  validated_at: string | null;
  validated_by_display: string;
  invoice_number: string | null;
  clinical_note: string;
  items: LabOrderItem[];
}

export interface LabOrderBody {
  patient: number;
  consultation: number | null;
  tests: number[];
  clinical_note: string;
}

export type LabOrderModel = LabOrderBody;

export type LabStep = 'collect' | 'start' | 'complete' | 'validate' | 'cancel';

export interface ResultEntry {
  item: number;
  value: string;
  comment: string;
}

export interface CorrectionBody {
  value: string;
  comment: string;
  reason: string;
}

/** A bound in shortest form, written in `language`: "12.50" gives 12.5 (12,5 in French), "4.0" gives 4. */
function boundText(bound: Bound, language: string): string {
  return numberText(Number(bound), language);
}

function isPresent(bound: Bound | undefined): bound is number | string {
  return bound !== null && bound !== undefined && bound !== '';
}

/**
 * The reference range as the pages show it in `language`: "3.5 – 5" ("3,5 – 5"
 * in French), "≥ 12.5", "≤ 200" or "—". A bound of 0 is a bound.
 */
export function referenceRange(low: Bound | undefined, high: Bound | undefined, language: string): string {
  if (isPresent(low) && isPresent(high)) {
    return `${boundText(low, language)} \u2013 ${boundText(high, language)}`;
  }
  if (isPresent(low)) {
    return `\u2265 ${boundText(low, language)}`;
  }
  if (isPresent(high)) {
    return `\u2264 ${boundText(high, language)}`;
  }
  return '\u2014';
}

function numberOrNull(bound: Bound | undefined): number | null {
  return isPresent(bound) ? Number(bound) : null;
}

export function labTestModel(test?: LabTest | null): LabTestModel {
  return {
    code: test?.code ?? '',
    name: test?.name ?? '',
    price: test ? Number(test.price) : 0,
    unit: test?.unit ?? '',
    reference_min: numberOrNull(test?.reference_min),
    reference_max: numberOrNull(test?.reference_max),
  };
}

/** A number field's value, or null when it was cleared. */
export function givenNumber(value: NumberInput | undefined): number | null {
  return value === null || value === undefined || value === '' || Number.isNaN(value) ? null : Number(value);
}

export function labTestBody(model: LabTestModel): LabTestBody {
  return {
    code: model.code,
    name: model.name,
    price: givenNumber(model.price) ?? 0,
    unit: model.unit,
    reference_min: givenNumber(model.reference_min),
    reference_max: givenNumber(model.reference_max),
  };
}

/** An upper bound below the lower one, compared as numbers; only when both are given. */
export function maxBelowMin(min: NumberInput, max: NumberInput): boolean {
  const low = givenNumber(min);
  const high = givenNumber(max);
  return low !== null && high !== null && high < low;
}

export function emptyLabOrderModel(): LabOrderModel {
  return { patient: 0, consultation: null, tests: [], clinical_note: '' };
}

/** The tests of an order as one line: "Glycémie, NFS". */
export function testNames(order: Pick<LabOrder, 'items'>): string {
  return order.items.map((item) => item.test_name).join(', ');
}

/** What a user may do with an order on screen; flags of several roles add up. */
export interface LabOrderFlags {
  isTechnician: boolean;
  isPrescriber: boolean;
  canCollect: boolean;
  canStart: boolean;
  canEnter: boolean;
  canCorrect: boolean;
  canValidate: boolean;
  canCancel: boolean;
  canPrint: boolean;
}

export function labOrderFlags(
  roles: readonly string[],
  doctorId: number | null | undefined,
  order: Pick<LabOrder, 'doctor' | 'status'> | null,
): LabOrderFlags {
  const isTechnician = roles.includes('lab_technician');
  const isAdmin = roles.includes('clinic_admin');
  const isPrescriber = order !== null && doctorId !== null && doctorId !== undefined && doctorId === order.doctor;
  const status = order?.status;
  return {
    isTechnician,
    isPrescriber,
    canCollect: isTechnician && status === 'requested',
    canStart: isTechnician && status === 'collected',
    canEnter: isTechnician && status === 'in_progress',
    canCorrect: isTechnician && status === 'validated',
    canValidate: isPrescriber && status === 'completed',
    canCancel: (isPrescriber || isAdmin) && status === 'requested',
    canPrint: status === 'validated' && (isPrescriber || isAdmin),
  };
}

/** The technician's entry fields of one item. */
export interface Draft {
  value: string;
  comment: string;
}

export type Drafts = Readonly<Record<number, Draft>>;

function savedDraft(item: LabOrderItem | undefined): Draft {
  return { value: item?.result?.value ?? '', comment: item?.result?.comment ?? '' };
}

function sameDraft(a: Draft, b: Draft): boolean {
  return a.value === b.value && a.comment === b.comment;
}

/**
 * The drafts after an answer about the same order: an item whose saved value
 * or comment changed, or which the user has not edited, takes what is saved;
 * what the user typed elsewhere stays (attaching a PDF to one item must not
 * wipe the values typed in the others). Without a previous order every item
 * takes what is saved.
 */
export function rebuildDrafts(next: LabOrder, previous: { order: LabOrder; drafts: Drafts } | null): Drafts {
  const drafts: Record<number, Draft> = {};
  const before = new Map(previous?.order.items.map((item) => [item.id, item]));
  for (const item of next.items) {
    const saved = savedDraft(item);
    const typed = previous?.drafts[item.id];
    const old = before.get(item.id);
    const keep = typed !== undefined && old !== undefined && sameDraft(savedDraft(old), saved) && !sameDraft(typed, saved);
    drafts[item.id] = keep ? { ...typed } : saved;
  }
  return drafts;
}

/** What Save results sends: every draft with something typed, trimmed; none when all are blank. */
export function resultEntries(order: Pick<LabOrder, 'items'>, drafts: Drafts): ResultEntry[] {
  const entries: ResultEntry[] = [];
  for (const item of order.items) {
    const draft = drafts[item.id];
    if (!draft) {
      continue;
    }
    const value = draft.value.trim();
    const comment = draft.comment.trim();
    if (value !== '' || comment !== '') {
      entries.push({ item: item.id, value, comment });
    }
  }
  return entries;
}

/** Some item's draft says something else than its saved result: Complete saves first. */
export function hasUnsavedDrafts(order: Pick<LabOrder, 'items'>, drafts: Drafts): boolean {
  return order.items.some((item) => {
    const draft = drafts[item.id];
    if (!draft) {
      return false;
    }
    const saved = savedDraft(item);
    return draft.value.trim() !== saved.value.trim() || draft.comment.trim() !== saved.comment.trim();
  });
}
