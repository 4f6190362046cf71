import { translate } from '@jsverse/transloco';

import { parseIsoDate, toIsoDate } from '../core/dates/iso-date';
import { Badge, ToneTable, statusTone } from '../core/labels/status-tone';

export const STOCK_STATUSES = ['ok', 'low', 'over'] as const;
export type StockStatus = (typeof STOCK_STATUSES)[number];

/** Whether a received quantity counts packs or base units. */
export type ReceivedIn = 'pack' | 'unit';

/**
 * A medication of the pharmacy catalogue as the server answers it. Stock is
 * always counted in the base unit (a tablet, a vial); a pack is only a
 * conversion used when receiving and selling.
 */
export interface Medication {
  id: number;
  name: string;
  /** Empty, or 8 to 14 digits once white space is removed, as the user typed it. */
  barcode: string;
  unit: string;
  /** Decimal text: the price of one base unit. */
  unit_price: string;
  /** The pack's name; empty for a medication without packs. */
  pack_unit: string;
  /** Base units in one pack; 1 means the medication has no packs. */
  units_per_pack: number;
  /** Decimal text: the price of one pack. */
  pack_price: string;
  allow_unit_sale: boolean;
  /** In base units; 0 means no low-stock alert. */
  min_threshold: number;
  /** In base units; null means no ceiling. */
  max_threshold: number | null;
  /** In base units: the sum of the batches that remain. Only the server changes it. */
  current_stock: number;
  is_active: boolean;
  low_stock_alerted: boolean;
  overstock_alerted: boolean;
}

/** The ten catalogue fields that create and update send, all of them, every time. */
export interface MedicationBody {
  name: string;
  barcode: string;
  unit: string;
  unit_price: number;
  pack_unit: string;
  units_per_pack: number;
  pack_price: number;
  allow_unit_sale: boolean;
  min_threshold: number;
  max_threshold: number | null;
}

/**
 * The medication dialog's model. A number field the user cleared holds null;
 * the maximum threshold may also arrive as the empty text, and both mean
 * "no ceiling".
 */
export interface MedicationModel extends Omit<MedicationBody, 'unit_price' | 'units_per_pack' | 'pack_price' | 'min_threshold' | 'max_threshold'> {
  unit_price: number | null;
  units_per_pack: number | null;
  pack_price: number | null;
  min_threshold: number | null;
  max_threshold: number | null | '';
}

/** What the medication dialog opens on: nothing (new), a record to edit, or a new one with its barcode filled in. */
export type MedicationFormData = { id: string } | { barcode: string } | null;

/** What the server reads in a scanned code. */
export interface MedicationScan {
  /** The product code the scanned code holds. */
  gtin: string;
  /** Empty when the code holds none. */
  batch_number: string;
  /** YYYY-MM-DD; empty or null when the code holds none. */
  expiry_date: string | null;
  /** The clinic's medication with that product code, archived ones included, else null. */
  medication: Medication | null;
}

/** The outcome of scanning a box: nothing read, what the server read, or why it could not. */
export type MedicationScanResult = { scan: MedicationScan } | { error: string };

/** The body of a batch receipt. */
export interface StockBatch {
  medication: number;
  batch_number: string;
  /** YYYY-MM-DD. */
  expiry_date: string;
  /** YYYY-MM-DD. */
  received_date: string;
  /** Counted in `received_in`. */
  quantity: number;
  received_in: ReceivedIn;
  /** Cost of one received item: one pack when received in packs, else one base unit. */
  unit_cost: number;
  supplier: string;
}

/** The body of the one-time split of a medication counted per box into units. */
export interface SplitPacksBody {
  units_per_pack: number;
  unit: string;
  unit_price: number;
  allow_unit_sale: boolean;
}

/** The multiplication sign between two blanks, as every stock text writes it. */
const TIMES = ' \u00D7 ';

/** Low wins over over: a medication flagged both needs stock first. */
export function stockStatus(medication: Pick<Medication, 'low_stock_alerted' | 'overstock_alerted'>): StockStatus {
  if (medication.low_stock_alerted) {
    return 'low';
  }
  return medication.overstock_alerted ? 'over' : 'ok';
}

const STOCK_STATUS_KEYS: Readonly<Record<StockStatus, string>> = {
  ok: 'pharmacy.stockNormal',
  low: 'pharmacy.stockLow',
  over: 'pharmacy.stockOver',
};

export function stockStatusLabel(status: StockStatus): string {
  return translate(STOCK_STATUS_KEYS[status]);
}

/**
 * The pharmacy table's chips: a medication running out is the urgent case
 * there, so low reads as an error and overstock as a warning. The record
 * cards keep the shared table (low warning, over info), like every card.
 */
export const STOCK_CHIP_TONES: ToneTable = { ok: 'success', low: 'error', over: 'warning' };

/** The table chip's icon: a tick while the stock is normal, a warning sign otherwise. */
export function stockChipIcon(status: StockStatus): string {
  return status === 'ok' ? 'check_circle' : 'warning';
}

/** A record card's status: the stock level of an active medication; an archived one only says so. */
export function medicationBadge(medication: Pick<Medication, 'is_active' | 'low_stock_alerted' | 'overstock_alerted'>): Badge {
  if (!medication.is_active) {
    return { label: translate('common.archived'), tone: 'neutral' };
  }
  const status = stockStatus(medication);
  return { label: stockStatusLabel(status), tone: statusTone(status) };
}

export function isPackaged(medication: Pick<Medication, 'units_per_pack'>): boolean {
  return medication.units_per_pack > 1;
}

/** A quantity received or sold, in base units. */
export function toBaseUnits(medication: Pick<Medication, 'units_per_pack'>, quantity: number, receivedIn: ReceivedIn): number {
  return receivedIn === 'pack' ? quantity * medication.units_per_pack : quantity;
}

/**
 * A whole number of base units in packs and units: "2 × boîte + 5 × comprimé",
 * "2 × boîte", "7 × comprimé"; a medication without packs, or nothing, gives
 * the bare number.
 */
export function formatStock(medication: Pick<Medication, 'units_per_pack' | 'pack_unit' | 'unit'>, units: number): string {
  if (!isPackaged(medication) || units === 0) {
    return String(units);
  }
  const packs = Math.floor(units / medication.units_per_pack);
  const rest = units % medication.units_per_pack;
  const parts: string[] = [];
  if (packs !== 0) {
    parts.push(`${packs}${TIMES}${medication.pack_unit}`);
  }
  if (rest !== 0 || packs === 0) {
    parts.push(`${rest}${TIMES}${medication.unit}`);
  }
  return parts.join(' + ');
}

/** "comprimé (boîte de 20)" for a packaged medication, else the base unit alone. */
export function unitLabel(medication: Pick<Medication, 'units_per_pack' | 'pack_unit' | 'unit'>): string {
  return isPackaged(medication)
    ? translate('pharmacy.packaging.unitWithPack', {
        unit: medication.unit,
        pack: medication.pack_unit,
        count: medication.units_per_pack,
      })
    : medication.unit;
}

/** "soit 45 × comprimé" under the stock, only when it holds at least one whole pack. */
export function totalUnitsLine(medication: Pick<Medication, 'units_per_pack' | 'unit' | 'current_stock'>): string | null {
  return isPackaged(medication) && medication.current_stock >= medication.units_per_pack
    ? translate('pharmacy.packaging.totalUnits', { count: medication.current_stock, unit: medication.unit })
    : null;
}

/** "10 / 500", or "10 / —" without a ceiling. */
export function thresholdsLabel(medication: Pick<Medication, 'min_threshold' | 'max_threshold'>): string {
  return `${medication.min_threshold} / ${medication.max_threshold ?? '\u2014'}`;
}

/**
 * Packs can no longer be set in the medication dialog once stock has been
 * counted per unit: only the split converts that stock.
 */
export function packagingLocked(medication: Pick<Medication, 'units_per_pack' | 'current_stock'>): boolean {
  return medication.units_per_pack === 1 && medication.current_stock > 0;
}

/** Blank, or 8 to 14 digits once every white space is removed; the text itself is sent as typed. */
export function isValidBarcode(text: string): boolean {
  return text.trim() === '' || /^\d{8,14}$/.test(text.replace(/\s+/g, ''));
}

/** The number a form field holds, 0 when it holds none. */
function numberOrZero(value: unknown): number {
  const number = value === null || value === '' ? 0 : Number(value);
  return Number.isNaN(number) ? 0 : number;
}

export function emptyMedicationModel(barcode = ''): MedicationModel {
  return {
    name: '',
    barcode,
    unit: '',
    unit_price: 0,
    pack_unit: '',
    units_per_pack: 1,
    pack_price: 0,
    allow_unit_sale: true,
    min_threshold: 0,
    max_threshold: null,
  };
}

/** A record into the dialog: its ten catalogue fields, prices as numbers. */
export function medicationModel(medication: Medication): MedicationModel {
  return {
    name: medication.name,
    barcode: medication.barcode ?? '',
    unit: medication.unit,
    unit_price: Number(medication.unit_price),
    pack_unit: medication.pack_unit ?? '',
    units_per_pack: medication.units_per_pack,
    pack_price: Number(medication.pack_price),
    allow_unit_sale: medication.allow_unit_sale,
    min_threshold: medication.min_threshold,
    max_threshold: medication.max_threshold,
  };
}

/**
 * The dialog into the body: the ten keys, texts as typed (the barcode keeps
 * its spaces). Called once the rules pass. A cleared maximum goes as null,
 * which the server reads as "no ceiling"; the empty text would be refused.
 */
export function medicationBody(model: MedicationModel): MedicationBody {
  return {
    name: model.name,
    barcode: model.barcode,
    unit: model.unit,
    unit_price: numberOrZero(model.unit_price),
    pack_unit: model.pack_unit,
    units_per_pack: numberOrZero(model.units_per_pack),
    pack_price: numberOrZero(model.pack_price),
    allow_unit_sale: model.allow_unit_sale,
    min_threshold: numberOrZero(model.min_threshold),
    max_threshold: model.max_threshold === null || model.max_threshold === '' ? null : Number(model.max_threshold),
  };
}

/** The dialog's own view of packs: its units per pack, as a number, above 1. */
export function hasPacks(unitsPerPack: unknown): boolean {
  return numberOrZero(unitsPerPack) > 1;
}

/** The base units a receipt adds, as the batch dialog previews them while the quantity is typed. */
export function unitsPreview(medication: Pick<Medication, 'units_per_pack'>, quantity: unknown, receivedIn: ReceivedIn): number {
  return toBaseUnits(medication, numberOrZero(quantity), receivedIn);
}

/** The cost field's label: per pack or per base unit for a packaged medication, "unit cost" otherwise. */
export function costLabel(medication: Pick<Medication, 'units_per_pack' | 'pack_unit' | 'unit'>, receivedIn: ReceivedIn): string {
  if (!isPackaged(medication)) {
    return translate('pharmacy.batch.unitCost');
  }
  return translate('pharmacy.packaging.costPer', { unit: receivedIn === 'pack' ? medication.pack_unit : medication.unit });
}

export interface SplitPreview {
  packs: number;
  packUnit: string;
  units: number;
  unit: string;
}

/**
 * "3 × boîte → 60 × comprimé": today's stock counted in the current unit,
 * and what it becomes. A units-per-pack that is not a number, or negative,
 * gives 0 units; the new unit reads "…" until typed.
 */
export function splitPreview(
  medication: Pick<Medication, 'current_stock' | 'unit'>,
  unitsPerPack: unknown,
  newUnit: string,
): SplitPreview {
  const perPack = numberOrZero(unitsPerPack);
  return {
    packs: medication.current_stock,
    packUnit: medication.unit,
    units: perPack > 0 ? medication.current_stock * perPack : 0,
    unit: newUnit === '' ? '\u2026' : newUnit,
  };
}

/** The two batch fields a code on the box may carry. */
export interface BatchFromBox {
  batch_number: string;
  expiry_date: Date | null;
}

/** What reading the box does to the batch dialog. */
export type ScanBoxOutcome =
  | { kind: 'nothing' }
  | { kind: 'error'; message: string }
  | { kind: 'filled'; fields: BatchFromBox };

/**
 * Reading the batch from the box in the batch dialog: a code of another
 * medication, or one without batch data, is an error; otherwise the code's
 * batch number and expiry date replace the typed ones, and a field the code
 * lacks keeps what was typed. A code that matches no medication still gives
 * its batch data.
 */
export function scanBox(
  medication: Pick<Medication, 'id'>,
  typed: BatchFromBox,
  result: MedicationScanResult | undefined,
): ScanBoxOutcome {
  if (!result) {
    return { kind: 'nothing' };
  }
  if ('error' in result) {
    return { kind: 'error', message: result.error };
  }
  const { scan } = result;
  if (scan.medication && scan.medication.id !== medication.id) {
    return { kind: 'error', message: translate('pharmacy.scan.otherMedication', { name: scan.medication.name }) };
  }
  if (!scan.batch_number && !scan.expiry_date) {
    return { kind: 'error', message: translate('pharmacy.scan.noBatchData') };
  }
  return {
    kind: 'filled',
    fields: {
      batch_number: scan.batch_number || typed.batch_number,
      expiry_date: scan.expiry_date ? parseIsoDate(scan.expiry_date) : typed.expiry_date,
    },
  };
}

/** The batch dialog's model. A cleared number field holds null. */
export interface BatchModel {
  batch_number: string;
  expiry_date: Date | null;
  received_date: Date | null;
  quantity: number | null;
  received_in: ReceivedIn;
  unit_cost: number | null;
  supplier: string;
}

/** Whether a scanned code carries what a batch receipt needs from the box. */
export function holdsBatchData(scan: Pick<MedicationScan, 'batch_number' | 'expiry_date'> | null | undefined): boolean {
  return !!scan && (!!scan.batch_number || !!scan.expiry_date);
}

/**
 * A new receipt: received today, one pack (or one unit without packs), the
 * batch number and expiry date the scanned box carried when there was one.
 */
export function batchModel(
  medication: Pick<Medication, 'units_per_pack'>,
  scan: Pick<MedicationScan, 'batch_number' | 'expiry_date'> | null | undefined,
  today: Date,
): BatchModel {
  return {
    batch_number: scan?.batch_number || '',
    expiry_date: scan?.expiry_date ? parseIsoDate(scan.expiry_date) : null,
    received_date: new Date(today.getFullYear(), today.getMonth(), today.getDate()),
    quantity: 1,
    received_in: isPackaged(medication) ? 'pack' : 'unit',
    unit_cost: 0,
    supplier: '',
  };
}

/** The receipt as sent, once the rules pass: dates as local days, numbers as numbers. */
export function batchBody(medication: Pick<Medication, 'id'>, model: BatchModel): StockBatch {
  return {
    medication: medication.id,
    batch_number: model.batch_number,
    expiry_date: toIsoDate(model.expiry_date!),
    received_date: toIsoDate(model.received_date!),
    quantity: numberOrZero(model.quantity),
    received_in: model.received_in,
    unit_cost: numberOrZero(model.unit_cost),
    supplier: model.supplier,
  };
}

/** The split dialog's model; a cleared number field holds null. */
export interface SplitModel {
  units_per_pack: number | null;
  unit: string;
  unit_price: number | null;
  allow_unit_sale: boolean;
}

export function emptySplitModel(): SplitModel {
  return { units_per_pack: 2, unit: '', unit_price: 0, allow_unit_sale: true };
}

export function splitBody(model: SplitModel): SplitPacksBody {
  return {
    units_per_pack: numberOrZero(model.units_per_pack),
    unit: model.unit,
    unit_price: numberOrZero(model.unit_price),
    allow_unit_sale: model.allow_unit_sale,
  };
}

/**
 * The fields of the medication dialog that show a server error under them:
 * the catalogue fields but the unit-sale box, and the pack fields only
 * while they are on screen. Any other key goes to the form's line.
 */
export function medicationErrorFields(packsShown: boolean): (keyof MedicationModel)[] {
  const packFields: (keyof MedicationModel)[] = packsShown ? ['pack_unit', 'pack_price'] : [];
  return ['name', 'barcode', 'unit', 'unit_price', 'units_per_pack', ...packFields, 'min_threshold', 'max_threshold'];
}

/** The batch dialog's fields with an error line; the unit choice only exists for a packaged medication. */
export function batchErrorFields(packaged: boolean): (keyof BatchModel)[] {
  const choice: (keyof BatchModel)[] = packaged ? ['received_in'] : [];
  return ['batch_number', 'received_date', 'expiry_date', 'quantity', ...choice, 'unit_cost', 'supplier'];
}

export const SPLIT_ERROR_FIELDS: readonly (keyof SplitModel)[] = ['units_per_pack', 'unit', 'unit_price'];

/** What the pharmacy list does with a scanned code. */
export type ListScanStep =
  | { kind: 'nothing' }
  | { kind: 'error'; message: string }
  | { kind: 'unknown'; scan: MedicationScan }
  | { kind: 'receive'; medication: Medication; scan: MedicationScan }
  | { kind: 'edit'; medication: Medication };

/**
 * "Receive by scan" on an active medication opens its batch receipt with the
 * code's batch data; "Find by scan", or any scan of an archived medication,
 * opens the medication itself (read-only while archived).
 */
export function listScanStep(result: MedicationScanResult | undefined, receive: boolean): ListScanStep {
  if (!result) {
    return { kind: 'nothing' };
  }
  if ('error' in result) {
    return { kind: 'error', message: result.error };
  }
  const { scan } = result;
  if (!scan.medication) {
    return { kind: 'unknown', scan };
  }
  return receive && scan.medication.is_active
    ? { kind: 'receive', medication: scan.medication, scan }
    : { kind: 'edit', medication: scan.medication };
}
