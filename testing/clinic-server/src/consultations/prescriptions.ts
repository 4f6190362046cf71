/**
 * Prescriptions: the record with its medication lines, the statuses and
 * moves, and the reading of the lines a client sends.
 */
import type { PrescriptionItem, PrescriptionStatus } from '../model/consultations.ts';
import { ApiFailure, type MessageCode } from '../shared/errors.ts';

/** The end states: nobody changes a prescription in them. */
export const LOCKED_PRESCRIPTION_STATUSES: ReadonlySet<PrescriptionStatus> = new Set(['validated', 'cancelled']);

/** A draft is finalized or cancelled, and that is all. */
export function mayMovePrescription(from: PrescriptionStatus, to: PrescriptionStatus): boolean {
  return from === 'draft' && LOCKED_PRESCRIPTION_STATUSES.has(to);
}

export type ItemFields = Omit<PrescriptionItem, 'id'>;

const REQUIRED_TEXTS = ['medication_name', 'dosage', 'frequency', 'duration'] as const;
const ITEM_TEXT_MAX_LENGTH = 500;

/** 400 on `items`, naming the line (from 1) that is at fault. */
function badLine(code: MessageCode, line: number, params: Record<string, number> = {}): ApiFailure {
  return new ApiFailure(400, code, code, 'items', 'message', { line, ...params });
}

/**
 * The lines of a body, in order, without the ids a client may have sent
 * back: at least one, each with its four texts written (blanks alone do
 * not count) and a quantity of at least 1, as a number or its decimal text.
 */
export function readItems(value: unknown): ItemFields[] {
  if (!Array.isArray(value) || value.length === 0) throw new ApiFailure(400, 'items_required', 'items_required', 'items');
  return value.map((raw: unknown, index) => {
    const line = index + 1;
    if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) throw badLine('item_invalid', line);
    const item = raw as Record<string, unknown>;
    const text = (field: (typeof REQUIRED_TEXTS)[number] | 'instructions'): string => {
      const given = item[field];
      if (given === undefined || given === null) return '';
      if (typeof given !== 'string') throw badLine('item_invalid', line);
      if (given.length > ITEM_TEXT_MAX_LENGTH) throw badLine('item_text_too_long', line, { max: ITEM_TEXT_MAX_LENGTH });
      return given;
    };
    const texts = Object.fromEntries(REQUIRED_TEXTS.map((field) => [field, text(field)])) as Record<(typeof REQUIRED_TEXTS)[number], string>;
    for (const field of REQUIRED_TEXTS) {
      if (texts[field].trim() === '') throw badLine(`item_${field}_required`, line);
    }
    const quantity = quantityOf(item.quantity, line);
    return { ...texts, quantity, instructions: text('instructions') };
  });
}

function quantityOf(value: unknown, line: number): number {
  if (value === undefined || value === null || value === '') throw badLine('item_quantity_required', line);
  const number =
    typeof value === 'number' ? value : typeof value === 'string' && /^\s*-?\d+(?:\.\d+)?\s*$/.test(value) ? Number(value) : NaN;
  if (!Number.isFinite(number)) throw badLine('item_invalid', line);
  if (number < 1) throw badLine('item_quantity_min', line);
  return number;
}
