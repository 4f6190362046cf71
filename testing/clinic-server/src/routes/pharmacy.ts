/**
 * The pharmacy: the medication catalogue with its stock, batch receipts, the
 * look-up of a code read from a box, and the one-time split of a medication
 * counted per box into units. Every staff role reads and scans (the invoice
 * form sells from the catalogue); only the pharmacist and the clinic
 * administrator change anything.
 */
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { gtinKey, parseScanCode } from '../barcode-scan.ts';
import { bodyOf, choice, numberOf, optionalFlag, optionalText, requiredNumber, requiredText } from '../body.ts';
import { clinicNow, isCalendarDate } from '../clinic-clock.ts';
import { signedIn, type AppContext } from '../context.ts';
import { invalidField, refused, requiredField, type MessageCode } from '../errors.ts';
import { moneyText, parseMoney } from '../invoices.ts';
import {
  addBatch,
  medicationAnswer,
  medicationByGtin,
  refreshAlerts,
  splitMedication,
  splitRefusal,
  stockByMedication,
  stockOf,
  wholeBaseUnits,
  type Medication,
  type ReceivedIn,
  type SplitRefusal,
  type StockBatch,
} from '../medications.ts';
import { flagParam, paginate, textParam } from '../paging.ts';
import { STAFF_ROLES, clinicRecordById, nextId, ofClinic, pathId, requireRole } from '../rules.ts';
import type { Account, Role } from '../seed.ts';

const MANAGE_ROLES: readonly Role[] = ['pharmacist', 'clinic_admin'];
const NAME_MAX_LENGTH = 200;
const UNIT_MAX_LENGTH = 50;
const RECEIVED_IN: readonly ReceivedIn[] = ['pack', 'unit'];

/** The ten fields the catalogue's form writes. */
const CATALOGUE_KEYS = [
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
type CatalogueFields = Pick<Medication, (typeof CATALOGUE_KEYS)[number]>;

const SPLIT_REFUSALS: Readonly<Record<SplitRefusal, MessageCode>> = {
  archived: 'medication_archived',
  already_split: 'already_split',
  already_packaged: 'already_packaged',
};

/** A required text, outer blanks removed; blanks alone count as missing. */
function trimmedText(body: Record<string, unknown>, field: string, maxLength?: number, tooLong?: MessageCode): string {
  const value = requiredText(body, field).trim();
  if (value === '') throw requiredField(field);
  if (maxLength !== undefined && value.length > maxLength) throw invalidField(field, tooLong);
  return value;
}

/** A required amount of at most two decimals, not below 0, kept as its decimal text. */
function amount(body: Record<string, unknown>, field: string, negative: MessageCode): string {
  const value = body[field];
  if (value === undefined || value === null || value === '') throw requiredField(field);
  const hundredths = parseMoney(value);
  if (hundredths === null) throw invalidField(field, 'invalid_amount');
  if (hundredths < 0) throw invalidField(field, negative);
  return moneyText(hundredths);
}

/** A required whole number of at least `min`. */
function wholeNumber(body: Record<string, unknown>, field: string, min: number, tooSmall: MessageCode): number {
  const value = requiredNumber(body, field);
  if (!Number.isSafeInteger(value)) throw invalidField(field, 'whole_number');
  if (value < min) throw invalidField(field, tooSmall);
  return value;
}

function unitPrice(body: Record<string, unknown>): string {
  return amount(body, 'unit_price', 'price_negative');
}

function baseUnit(body: Record<string, unknown>): string {
  return trimmedText(body, 'unit', UNIT_MAX_LENGTH, 'unit_too_long');
}

/** The catalogue fields of a body, checked in the order of the medication form. */
function catalogueFields(body: Record<string, unknown>): CatalogueFields {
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
function catalogueOf(medication: Medication): Record<string, unknown> {
  return Object.fromEntries(CATALOGUE_KEYS.map((key) => [key, medication[key]]));
}

/** The catalogue fields a body sends, and nothing else: stock and archiving have their own calls. */
function sentCatalogue(body: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(CATALOGUE_KEYS.filter((key) => Object.hasOwn(body, key)).map((key) => [key, body[key]]));
}

function batchAnswer(batch: StockBatch) {
  const { clinic: _clinic, ...fields } = batch;
  return fields;
}

export async function pharmacyRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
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

  app.get('/pharmacy/medications/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    let rows = ofClinic(account, store.data.medications.values());
    const active = flagParam(request, 'is_active');
    if (active !== null) rows = rows.filter((medication) => medication.is_active === active);
    rows.sort((a, b) => collator.compare(a.name, b.name) || a.id - b.id);
    const page = paginate(request, rows);
    const stock = stockByMedication(store.data.batches.values());
    return { ...page, results: page.results.map((medication) => medicationAnswer(medication, stock.get(medication.id) ?? 0)) };
  });

  app.post('/pharmacy/medications/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, MANAGE_ROLES);
    const fields = catalogueFields(bodyOf(request));
    checkBarcodeFree(account, fields.barcode, null);
    const id = nextId(store.data.medications);
    const medication: Medication = {
      id,
      clinic: account.clinic!,
      ...fields,
      is_active: true,
      low_stock_alerted: false,
      overstock_alerted: false,
      created_at: clinicNow().toISOString(),
    };
    // Only a batch brings stock: a new medication starts at 0, low at once when it has a minimum.
    refreshAlerts(medication, 0);
    store.data.medications.set(id, medication);
    return reply.code(201).send(answer(medication));
  });

  // Before the `{id}` routes, as the real server routes them.
  app.get('/pharmacy/medications/scan/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    const scanned = parseScanCode(textParam(request, 'code'));
    if (scanned === null) throw invalidField('code', 'unreadable_code');
    const medication = medicationByGtin(store.data.medications.values(), account.clinic!, scanned.gtin);
    return {
      gtin: scanned.gtin,
      batch_number: scanned.batch_number,
      expiry_date: scanned.expiry_date,
      medication: medication === null ? null : answer(medication),
    };
  });

  app.get<{ Params: { id: string } }>('/pharmacy/medications/:id/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    return answer(medicationOf(account, request));
  });

  // Changes what the body sends; the form sends all ten fields every time.
  app.patch<{ Params: { id: string } }>('/pharmacy/medications/:id/', async (request) => {
    const account = signedIn(request);
    const medication = managedMedication(request);
    if (!medication.is_active) throw refused('medication_archived');
    const fields = catalogueFields({ ...catalogueOf(medication), ...sentCatalogue(bodyOf(request)) });
    checkBarcodeFree(account, fields.barcode, medication.id);
    const stock = stockOf(store.data.batches.values(), medication.id);
    // Stock counted per former unit would silently become a count of new, smaller units.
    if (medication.units_per_pack === 1 && fields.units_per_pack > 1 && stock > 0) {
      throw invalidField('units_per_pack', 'packaging_locked', { unit: medication.unit });
    }
    Object.assign(medication, fields);
    refreshAlerts(medication, stock);
    return answer(medication);
  });

  for (const [action, active] of [['archive', false], ['restore', true]] as const) {
    app.post<{ Params: { id: string } }>(`/pharmacy/medications/:id/${action}/`, async (request) => {
      const medication = managedMedication(request);
      medication.is_active = active;
      return answer(medication);
    });
  }

  app.post<{ Params: { id: string } }>('/pharmacy/medications/:id/split-packs/', async (request) => {
    const account = signedIn(request);
    const medication = managedMedication(request);
    const splitBefore = store.data.medicationSplits.some((split) => split.medication === medication.id);
    const refusal = splitRefusal(medication, splitBefore);
    if (refusal !== null) throw refused(SPLIT_REFUSALS[refusal]);
    const body = bodyOf(request);
    const split = {
      units_per_pack: wholeNumber(body, 'units_per_pack', 2, 'split_units_min'),
      unit: baseUnit(body),
      unit_price: unitPrice(body),
      allow_unit_sale: optionalFlag(body, 'allow_unit_sale', true),
    };
    splitMedication(store.data, medication, split, { account: account.id, at: clinicNow().toISOString() });
    return answer(medication);
  });

  app.post('/pharmacy/batches/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, MANAGE_ROLES);
    const body = bodyOf(request);
    const medicationId = body.medication;
    if (medicationId === undefined || medicationId === null || medicationId === '') throw requiredField('medication');
    const medication = store.data.medications.get(pathId(String(medicationId)));
    if (!medication || medication.clinic !== account.clinic) throw invalidField('medication', 'unknown_medication');
    if (!medication.is_active) throw invalidField('medication', 'medication_archived');

    const batch_number = trimmedText(body, 'batch_number');
    const received_date = requiredText(body, 'received_date');
    if (!isCalendarDate(received_date)) throw invalidField('received_date', 'invalid_date');
    const expiry_date = requiredText(body, 'expiry_date');
    if (!isCalendarDate(expiry_date)) throw invalidField('expiry_date', 'invalid_date');
    if (expiry_date < received_date) throw invalidField('expiry_date', 'expiry_before_receipt');
    const quantity = requiredNumber(body, 'quantity');
    if (quantity < 1) throw invalidField('quantity', 'quantity_min');
    const received_in = choice(body, 'received_in', RECEIVED_IN);
    if (received_in === 'pack' && medication.units_per_pack === 1) {
      throw invalidField('received_in', 'not_packaged', { unit: medication.unit });
    }
    const units = wholeBaseUnits(medication, quantity, received_in);
    if (units === null) throw invalidField('quantity', 'not_whole_units', { unit: medication.unit });
    const unit_cost = amount(body, 'unit_cost', 'cost_negative');
    const supplier = optionalText(body, 'supplier').trim();

    const batch = addBatch(store.data.batches, medication, {
      batch_number,
      expiry_date,
      received_date,
      quantity,
      received_in,
      unit_cost,
      supplier,
      remaining: units,
    });
    refreshAlerts(medication, stockOf(store.data.batches.values(), medication.id));
    return reply.code(201).send(batchAnswer(batch));
  });
}
