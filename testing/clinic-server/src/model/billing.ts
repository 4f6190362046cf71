export const INVOICE_STATUSES = ['draft', 'issued', 'pending_payment', 'paid', 'cancelled'] as const;

export type InvoiceStatus = (typeof INVOICE_STATUSES)[number];

/** Where an invoice is in its life; payments then make an issued invoice partly paid or paid. */
export type InvoiceStage = 'draft' | 'issued' | 'cancelled';

export const LINE_KINDS = ['service', 'medication', 'lab_test', 'hospital_nights'] as const;

export type LineKind = (typeof LINE_KINDS)[number];

export const SALE_UNITS = ['pack', 'unit'] as const;

export type SaleUnit = (typeof SALE_UNITS)[number];

export const PAYMENT_METHODS = ['cash', 'mobile_money', 'card'] as const;

export type PaymentMethod = (typeof PAYMENT_METHODS)[number];

export const PAYMENT_STATUSES = ['pending', 'validated', 'refunded'] as const;

export type PaymentStatus = (typeof PAYMENT_STATUSES)[number];

export interface InvoiceLine {
  id: number;
  kind: LineKind;
  description: string;
  /** Items sold, counted in the sale unit; a whole number, at least 1. */
  quantity: number;
  /** Price of one item in the sale unit, VAT included, in hundredths. */
  unit_price: number;
  /** The medication sold on a medication line, else null. */
  medication: number | null;
  /** "unit" on every line that is not a medication sold by the pack. */
  sale_unit: SaleUnit;
  /** Base units of the medication in one item: the pack size on a line sold by the pack, else 1. */
  units_per_item: number;
}

export interface Invoice {
  id: number;
  clinic: number;
  /** Null until the invoice is numbered; a draft may already hold one (see `numberInvoice`). */
  number: string | null;
  stage: InvoiceStage;
  patient: number;
  doctor: number | null;
  /** YYYY-MM-DD. */
  issue_date: string;
  currency: string;
  /** Ten-thousandths: the clinic's VAT rate when the invoice was made, 0 while its VAT is off. */
  vat_rate: number;
  lines: InvoiceLine[];
  /** What its issue took out of the pharmacy's batches, given back as it was taken when it is cancelled. */
  stock_taken: StockTake[];
}

/** Base units of a medication taken out of one batch. */
export interface StockTake {
  medication: number;
  batch: number;
  units: number;
}

export interface Payment {
  id: number;
  clinic: number;
  invoice: number;
  /** Hundredths. */
  amount: number;
  currency: string;
  method: PaymentMethod;
  status: PaymentStatus;
  /** YYYY-MM-DD. */
  date: string;
}

export interface InvoiceData {
  invoices: Map<number, Invoice>;
  payments: Map<number, Payment>;
  /** Last number given, by clinic and year ("1:2026"). */
  invoiceNumbers: Map<string, number>;
  /** Last invoice line id given. */
  lastInvoiceLineId: number;
}
