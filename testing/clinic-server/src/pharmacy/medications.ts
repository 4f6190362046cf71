/**
 * The pharmacy's records and the rules of its stock: stock is counted in the
 * medication's base unit and is the sum of what remains of its batches; the
 * low and over flags follow it and the thresholds; a medication counted per
 * box can be split, once, into the units a box holds.
 */
import type { Invoice } from '../model/billing.ts';
import type { Medication, MedicationData, ReceivedIn, StockBatch } from '../model/pharmacy.ts';
import { gtinKey } from './barcode-scan.ts';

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

/** What a receipt records; the batch's id, clinic and medication come from `addBatch`. */
export type BatchReceipt = Omit<StockBatch, 'id' | 'clinic' | 'medication'>;

/**
 * Adds a batch of the medication. Batches are never removed (only their
 * remainder falls), so the next id is one past their number.
 */
export function addBatch(batches: Map<number, StockBatch>, medication: Pick<Medication, 'id' | 'clinic'>, receipt: BatchReceipt): StockBatch {
  const batch: StockBatch = { id: batches.size + 1, clinic: medication.clinic, medication: medication.id, ...receipt };
  batches.set(batch.id, batch);
  return batch;
}

/** A quantity received or sold, in base units. */
export function toBaseUnits(medication: Pick<Medication, 'units_per_pack'>, quantity: number, receivedIn: ReceivedIn): number {
  return receivedIn === 'pack' ? quantity * medication.units_per_pack : quantity;
}

/**
 * A received quantity in base units when it makes a whole number of them,
 * else null: 1.5 boxes of 20 are 30 tablets, 1.5 tablets are none. Worked
 * out on the decimal digits, so that 0.1 box of 30 is exactly 3.
 */
export function wholeBaseUnits(medication: Pick<Medication, 'units_per_pack'>, quantity: number, receivedIn: ReceivedIn): number | null {
  const match = /^(\d+)(?:\.(\d+))?$/.exec(String(quantity));
  if (!match) return null;
  const fraction = match[2] ?? '';
  const factor = receivedIn === 'pack' ? medication.units_per_pack : 1;
  const scaled = BigInt(`${match[1]}${fraction}`) * BigInt(factor);
  const divisor = 10n ** BigInt(fraction.length);
  if (scaled % divisor !== 0n) return null;
  const units = scaled / divisor;
  return units <= BigInt(Number.MAX_SAFE_INTEGER) ? Number(units) : null;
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

export type SplitRefusal = 'archived' | 'already_split' | 'already_packaged';

/**
 * Why a medication cannot be split, or null when it can. `splitBefore`: it
 * was split already, which stays refused even if its packs were later set
 * back to 1.
 */
export function splitRefusal(medication: Pick<Medication, 'is_active' | 'units_per_pack'>, splitBefore = false): SplitRefusal | null {
  if (!medication.is_active) return 'archived';
  if (splitBefore) return 'already_split';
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

/**
 * The whole split of a medication: its record, stock and batches
 * (`applySplit`), the invoice lines that sold its former unit, which now
 * sell as many packs, and what their issue took out of the batches, so that
 * cancelling one later puts back the right number of new units, and the
 * record of the split.
 */
export function splitMedication(
  data: MedicationData & { invoices: Map<number, Invoice> },
  medication: Medication,
  split: Split,
  by: { account: number; at: string },
): void {
  const former_unit = medication.unit;
  applySplit(medication, data.batches.values(), split);
  for (const invoice of data.invoices.values()) {
    for (const line of invoice.lines) {
      if (line.medication !== medication.id || line.sale_unit !== 'unit') continue;
      line.sale_unit = 'pack';
      line.units_per_item = split.units_per_pack;
    }
    // What an issue took is counted in the former units too.
    for (const take of invoice.stock_taken) {
      if (take.medication === medication.id) take.units *= split.units_per_pack;
    }
  }
  data.medicationSplits.push({ medication: medication.id, units_per_pack: split.units_per_pack, former_unit, unit: split.unit, ...by });
}
