/** The pharmacy's catalogue as the routes check and show it: the ten catalogue fields, a medication's answer, who writes. */
import type { FastifyRequest } from 'fastify';
import type { Account, Role } from '../model/accounts.ts';
import { moneyText, parseMoney } from '../model/money.ts';
import type { Medication, ReceivedIn, StockBatch } from '../model/pharmacy.ts';
import { gtinKey } from './barcode-scan.ts';
import { medicationAnswer, type SplitRefusal, stockOf } from './medications.ts';
import { numberOf, optionalFlag, optionalText, requiredNumber, requiredText } from '../shared/body.ts';
import { type AppContext, signedIn } from '../shared/context.ts';
import { invalidField, type MessageCode, requiredField } from '../shared/errors.ts';
import { clinicRecordById, requireRole } from '../shared/rules.ts';

export const MANAGE_ROLES: readonly Role[] = ['pharmacist', 'clinic_admin'];
export const NAME_MAX_LENGTH = 200;
export const UNIT_MAX_LENGTH = 50;
export const RECEIVED_IN: readonly ReceivedIn[] = ['pack', 'unit'];

/** The ten fields the catalogue's form writes. */
export const CATALOGUE_KEYS = [
  'name',
  'barcode',
  'unit',
  'unit_price',
  'pack_unit',
  'units_per_pack',
  'pack_price',
  'allow_unit_sale',
  'min_threshold',
  'max_threshold',
] as const;
export type CatalogueFields = Pick<Medication, (typeof CATALOGUE_KEYS)[number]>;

export const SPLIT_REFUSALS: Readonly<Record<SplitRefusal, MessageCode>> = {
  archived: 'medication_archived',
  already_split: 'already_split',
  already_packaged: 'already_packaged',
};

/** A required text, outer blanks removed; blanks alone count as missing. */
export function trimmedText(body: Record<string, unknown>, field: string, maxLength?: number, tooLong?: MessageCode): string {
  const value = requiredText(body, field).trim();
  if (value === '') throw requiredField(field);
  if (maxLength !== undefined && value.length > maxLength) throw invalidField(field, tooLong);
  return value;
}

/** A required amount of at most two decimals, not below 0, kept as its decimal text. */
export function amount(body: Record<string, unknown>, field: string, negative: MessageCode): string {
  const value = body[field];
  if (value === undefined || value === null || value === '') throw requiredField(field);
  const hundredths = parseMoney(value);
  if (hundredths === null) throw invalidField(field, 'invalid_amount');
  if (hundredths < 0) throw invalidField(field, negative);
  return moneyText(hundredths);
}

/** A required whole number of at least `min`. */
export function wholeNumber(body: Record<string, unknown>, field: string, min: number, tooSmall: MessageCode): number {
  const value = requiredNumber(body, field);
  if (!Number.isSafeInteger(value)) throw invalidField(field, 'whole_number');
  if (value < min) throw invalidField(field, tooSmall);
  return value;
}

export function unitPrice(body: Record<string, unknown>): string {
  return amount(body, 'unit_price', 'price_negative');
}

export function baseUnit(body: Record<string, unknown>): string {
  return trimmedText(body, 'unit', UNIT_MAX_LENGTH, 'unit_too_long');
}

/** The catalogue fields of a body, checked in the order of the medication form. */
export function catalogueFields(body: Record<string, unknown>): CatalogueFields {
  const name = trimmedText(body, 'name', NAME_MAX_LENGTH, 'medication_name_too_long');
  // Kept as typed, inner blanks included: labels print codes in groups.
  const barcode = optionalText(body, 'barcode').trim();
  if (barcode !== '' && !/^\d{8,14}$/.test(barcode.replace(/\s+/g, ''))) throw invalidField('barcode', 'invalid_barcode');
  const unit = baseUnit(body);
  const unit_price = unitPrice(body);
  const units_per_pack = wholeNumber(body, 'units_per_pack', 1, 'units_per_pack_min');
  const packaged = units_per_pack > 1;
  const pack_unit = optionalText(body, 'pack_unit').trim();
  if (packaged && pack_unit === '') throw invalidField('pack_unit', 'pack_unit_required');
  // The form hides the pack price of a medication without packs: a cleared one is no fault there.
  const pack_price = !packaged && body.pack_price == null ? moneyText(0) : amount(body, 'pack_price', 'price_negative');
  const allow_unit_sale = optionalFlag(body, 'allow_unit_sale', true);
  const min_threshold = requiredNumber(body, 'min_threshold');
  if (min_threshold < 0) throw invalidField('min_threshold', 'min_threshold_negative');
  const max_threshold = numberOf(body, 'max_threshold');
  if (max_threshold !== null && max_threshold < 0) throw invalidField('max_threshold', 'max_threshold_negative');
  if (max_threshold !== null && max_threshold < min_threshold) throw invalidField('max_threshold', 'max_below_min');
  return { name, barcode, unit, unit_price, pack_unit, units_per_pack, pack_price, allow_unit_sale, min_threshold, max_threshold };
}

/** The catalogue fields of a stored medication, as a body would send them. */
export function catalogueOf(medication: Medication): Record<string, unknown> {
  return Object.fromEntries(CATALOGUE_KEYS.map((key) => [key, medication[key]]));
}

/** The catalogue fields a body sends, and nothing else: stock and archiving have their own calls. */
export function sentCatalogue(body: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(CATALOGUE_KEYS.filter((key) => Object.hasOwn(body, key)).map((key) => [key, body[key]]));
}

export function batchAnswer(batch: StockBatch) {
  const { clinic: _clinic, ...fields } = batch;
  return fields;
}

export function catalogueAccess(context: AppContext) {
  const { store } = context;
  const collator = new Intl.Collator('fr');

  const answer = (medication: Medication) => medicationAnswer(medication, stockOf(store.data.batches.values(), medication.id));

  const medicationOf = (account: Account, request: FastifyRequest<{ Params: { id: string } }>): Medication =>
    clinicRecordById(account, store.data.medications, request.params.id);

  /** The medication a write names, once the account may write; 404 outside its clinic. */
  const managedMedication = (request: FastifyRequest<{ Params: { id: string } }>): Medication => {
    const account = signedIn(request);
    requireRole(account, MANAGE_ROLES);
    return medicationOf(account, request);
  };

  /** A barcode is one product's: another medication of the clinic with the same product code refuses it. */
  const checkBarcodeFree = (account: Account, barcode: string, except: number | null) => {
    const key = gtinKey(barcode);
    if (key === null) return;
    for (const other of store.data.medications.values()) {
      if (other.clinic === account.clinic && other.id !== except && gtinKey(other.barcode) === key) {
        throw invalidField('barcode', 'barcode_taken', { name: other.name });
      }
    }
  };
  return { collator, answer, medicationOf, managedMedication, checkBarcodeFree };
}
