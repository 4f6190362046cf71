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

/** A split done: what it changed, who did it and when; a medication is split once. */
export interface MedicationSplit {
  medication: number;
  units_per_pack: number;
  /** The base unit before the split, now the pack. */
  former_unit: string;
  unit: string;
  account: number;
  at: string;
}

export interface MedicationData {
  medications: Map<number, Medication>;
  batches: Map<number, StockBatch>;
  medicationSplits: MedicationSplit[];
}
