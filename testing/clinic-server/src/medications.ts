/**
 * The pharmacy's records and the rules of its stock: stock is counted in the
 * medication's base unit and is the sum of what remains of its batches; the
 * low and over flags follow it and the thresholds; a medication counted per
 * box can be split, once, into the units a box holds.
 */
import { gtinKey } from './barcode-scan.ts';

export type ReceivedIn = 'pack' | 'unit';

export interface Medication {
  id: number;
  clinic: number;
  name: string;
  /** As typed, blanks included: empty, or 8 to 14 digits once they are removed. */
  barcode: string;
  /** The base unit, in which stock and thresholds are counted. */
  unit: string;
  /** Decimal text with two decimals. */
  unit_price: string;
  pack_unit: string;
  /** 1 for a medication without packs. */
  units_per_pack: number;
  pack_price: string;
  allow_unit_sale: boolean;
  /** 0: no low-stock alert. */
  min_threshold: number;
  /** null: no ceiling. */
  max_threshold: number | null;
  is_active: boolean;
  /** Kept by `refreshAlerts` after every change of stock or thresholds. */
  low_stock_alerted: boolean;
  overstock_alerted: boolean;
  created_at: string;
}

export interface StockBatch {
  id: number;
  clinic: number;
  medication: number;
  batch_number: string;
  /** YYYY-MM-DD. */
  expiry_date: string;
  received_date: string;
  /** As received, counted in `received_in`. */
  quantity: number;
  received_in: ReceivedIn;
  /** Decimal text: the cost of one received item. */
  unit_cost: string;
  supplier: string;
  /** Base units of the batch still in stock. */
  remaining: number;
}

export interface MedicationData {
  medications: Map<number, Medication>;
  batches: Map<number, StockBatch>;
}

export type StockAlerts = Pick<Medication, 'low_stock_alerted' | 'overstock_alerted'>;

/** Low: a minimum is set and the stock is under it. Over: a ceiling is set and the stock is above it. */
export function stockAlerts(stock: number, minThreshold: number, maxThreshold: number | null): StockAlerts {
  return {
    low_stock_alerted: minThreshold > 0 && stock < minThreshold,
    overstock_alerted: maxThreshold !== null && stock > maxThreshold,
  };
}

/** Every medication's stock, from one pass over the batches; a medication without batches has none. */
export function stockByMedication(batches: Iterable<StockBatch>): Map<number, number> {
  const stock = new Map<number, number>();
  for (const batch of batches) stock.set(batch.medication, (stock.get(batch.medication) ?? 0) + batch.remaining);
  return stock;
}

export function stockOf(batches: Iterable<StockBatch>, medication: number): number {
  return stockByMedication(batches).get(medication) ?? 0;
}

/** Sets the two flags from the stock and the thresholds as they are now. */
export function refreshAlerts(medication: Medication, stock: number): void {
  Object.assign(medication, stockAlerts(stock, medication.min_threshold, medication.max_threshold));
}

/** A quantity received or sold, in base units. */
export function toBaseUnits(medication: Pick<Medication, 'units_per_pack'>, quantity: number, receivedIn: ReceivedIn): number {
  return receivedIn === 'pack' ? quantity * medication.units_per_pack : quantity;
}

/** The medication of the clinic whose barcode is this product code, archived ones included. */
export function medicationByGtin(medications: Iterable<Medication>, clinic: number, gtin: string): Medication | null {
  const wanted = gtinKey(gtin);
  if (wanted === null) return null;
  for (const medication of medications) {
    if (medication.clinic === clinic && gtinKey(medication.barcode) === wanted) return medication;
  }
  return null;
}

/** The medication as the API answers it: the record with its stock. */
export function medicationAnswer(medication: Medication, stock: number) {
  const { clinic: _clinic, ...fields } = medication;
  return { ...fields, current_stock: stock };
}

/** Why a medication cannot be split, or null when it can. */
export function splitRefusal(medication: Pick<Medication, 'is_active' | 'units_per_pack'>): 'archived' | 'already_packaged' | null {
  if (!medication.is_active) return 'archived';
  return medication.units_per_pack > 1 ? 'already_packaged' : null;
}

export interface Split {
  /** What one former unit holds: 2 or more. */
  units_per_pack: number;
  unit: string;
  unit_price: string;
  allow_unit_sale: boolean;
}

/**
 * Splits a medication counted per box into the units a box holds: the
 * former unit becomes the pack at the former price, and every count of
 * former units (what remains of each batch, both thresholds) is multiplied
 * by `units_per_pack`. A batch received by the unit was received in what is
 * now a pack. Done once: afterwards the medication is packaged, which
 * `splitRefusal` refuses.
 */
export function applySplit(medication: Medication, batches: Iterable<StockBatch>, split: Split): void {
  const n = split.units_per_pack;
  let stock = 0;
  for (const batch of batches) {
    if (batch.medication !== medication.id) continue;
    batch.remaining *= n;
    batch.received_in = 'pack';
    stock += batch.remaining;
  }
  Object.assign(medication, {
    pack_unit: medication.unit,
    pack_price: medication.unit_price,
    unit: split.unit,
    unit_price: split.unit_price,
    units_per_pack: n,
    allow_unit_sale: split.allow_unit_sale,
    min_threshold: medication.min_threshold * n,
    max_threshold: medication.max_threshold === null ? null : medication.max_threshold * n,
  });
  refreshAlerts(medication, stock);
}
