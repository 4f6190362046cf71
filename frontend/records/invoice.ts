import { translate } from '@jsverse/transloco';

import { parseIsoDate, toIsoDate } from '../core/dates/iso-date';
import { labelMap } from '../core/labels/label-map';
import { numberOrZero, rateInTenThousandths } from '../core/money/vat-rate';
import { Medication, formatStock, isPackaged, unitLabel } from './medication';

// The settings page reads rates too: the conversions live with the money helpers.
export { numberOrZero, rateToPercent } from '../core/money/vat-rate';

/** The key order is the order of the status filter's options. */
export const INVOICE_STATUSES = ['draft', 'issued', 'pending_payment', 'paid', 'cancelled'] as const;
export type InvoiceStatus = (typeof INVOICE_STATUSES)[number];

export const INVOICE_STATUS_LABELS = labelMap('labels.invoiceStatus', INVOICE_STATUSES);

/** Nothing changes an invoice in these any more: no edit, no cancel, no payment. */
export const LOCKED_INVOICE_STATUSES: ReadonlySet<string> = new Set<InvoiceStatus>(['paid', 'cancelled']);

/** Whether a line's quantity counts packs or base units; a service line counts units. */
export type SaleUnit = 'pack' | 'unit';

/** A line as the invoice resource answers it. */
export interface InvoiceLine {
  id?: number;
  description: string;
  quantity: number;
  /** Decimal text: the price of one item in the sale unit, VAT included. */
  unit_price: string;
  medication: number | null;
  sale_unit: SaleUnit;
  line_total?: string;
  stock_quantity?: number;
}

/** An invoice as the invoice resource answers it. Amounts are decimal texts with two decimals. */
export interface Invoice {
  id: number;
  /** Null or empty on a draft. */
  number: string | null;
  status: InvoiceStatus;
  patient: number;
  patient_display: string;
  doctor: number | null;
  /** YYYY-MM-DD. */
  issue_date: string;
  currency: string;
  lines: InvoiceLine[];
  total_amount: string;
  vat_amount: string;
  /** A fraction: "0.18" is 18 %. */
  vat_rate: string;
  amount_paid: string;
  balance_due: string;
}

/**
 * A line as the form holds it. A number field the user cleared holds null,
 * and a quantity or a price may arrive as text: each is read as a number
 * only where it is counted.
 */
export interface LineModel {
  id?: number;
  description: string;
  quantity: number | string | null;
  unit_price: number | string | null;
  medication: number | null;
  sale_unit: SaleUnit;
  line_total?: string;
  stock_quantity?: number;
}

export interface InvoiceModel {
  patient: number | null;
  doctor: number | null;
  issue_date: Date | null;
  lines: LineModel[];
}

/** What create and update send; update replaces the whole invoice, lines included, each without what the server computes. */
export interface InvoiceBody {
  patient: number;
  doctor: number | null;
  issue_date: string;
  lines: Omit<LineModel, 'id' | 'line_total' | 'stock_quantity'>[];
}

/**
 * Settled: nothing left to pay. The server writes exactly "0.00" then; the
 * text is compared as it is, never read as a number.
 */
export function isSettled(invoice: Pick<Invoice, 'balance_due'> | null | undefined): boolean {
  return invoice?.balance_due === '0.00';
}

/** An invoice not loaded yet reads as a draft. */
export function invoiceStatus(invoice: Pick<Invoice, 'status'> | null | undefined): string {
  return invoice?.status ?? 'draft';
}

export function isLocked(status: string): boolean {
  return LOCKED_INVOICE_STATUSES.has(status);
}

export function invoiceStatusLabel(status: string): string {
  return (INVOICE_STATUS_LABELS as Record<string, string>)[status] ?? '';
}

/** The list's due line: something left to pay on an invoice that is neither a draft nor cancelled. */
export function showsBalanceDue(invoice: Pick<Invoice, 'status' | 'balance_due'>): boolean {
  return !isSettled(invoice) && invoice.status !== 'draft' && invoice.status !== 'cancelled';
}

/**
 * The PDF's file name in the list: the invoice number where there is one;
 * a draft cancelled before issue has none and gets the default name.
 */
export function invoicePdfName(invoice: Pick<Invoice, 'number'>): string | undefined {
  return invoice.number ? `${invoice.number}.pdf` : undefined;
}

/** How much of the catalogue the invoice dialog offers: the first page of active medications. */
export const INVOICE_CATALOGUE_SIZE = 200;

// ---- The form's model ----

export function emptyLine(): LineModel {
  return { description: '', quantity: 1, unit_price: 0, medication: null, sale_unit: 'unit' };
}

export function emptyInvoiceModel(today = new Date()): InvoiceModel {
  return { patient: null, doctor: null, issue_date: today, lines: [emptyLine()] };
}

/** A stored invoice into the form: prices as numbers, one empty line when it has none. */
export function invoiceModel(invoice: Invoice): InvoiceModel {
  const lines = (invoice.lines ?? []).map((line) => ({ ...line, unit_price: numberOrZero(line.unit_price) }));
  return {
    patient: invoice.patient,
    doctor: invoice.doctor,
    issue_date: invoice.issue_date ? parseIsoDate(invoice.issue_date) : null,
    lines: lines.length ? lines : [emptyLine()],
  };
}

/** The form into a body; called once the rules pass, so the patient and the date are set. */
export function invoiceBody(model: InvoiceModel): InvoiceBody {
  return {
    patient: model.patient!,
    doctor: model.doctor,
    issue_date: toIsoDate(model.issue_date!),
    lines: model.lines.map((line) => ({
      description: line.description,
      quantity: line.quantity,
      unit_price: line.unit_price,
      medication: line.medication,
      sale_unit: line.sale_unit,
    })),
  };
}

// ---- Lines and medications ----

/** The sale unit a medication is sold in by default: its pack when it has one. */
export function defaultSaleUnit(medication: Pick<Medication, 'units_per_pack'>): SaleUnit {
  return isPackaged(medication) ? 'pack' : 'unit';
}

/**
 * The line sold in `unit` of `medication`: its description and price follow
 * the unit, a description typed by hand included; the quantity stays. No
 * medication only makes the line a service again, description and price kept.
 */
export function applySaleUnit(line: LineModel, medication: Medication | null, unit: SaleUnit): LineModel {
  if (!medication) {
    return { ...line, sale_unit: 'unit' };
  }
  if (unit === 'pack' && isPackaged(medication)) {
    return {
      ...line,
      sale_unit: 'pack',
      description: translate('billing.packLineDescription', {
        name: medication.name,
        pack: medication.pack_unit,
        count: medication.units_per_pack,
        unit: medication.unit,
      }),
      unit_price: numberOrZero(medication.pack_price),
    };
  }
  return { ...line, sale_unit: unit, description: `${medication.name} (${medication.unit})`, unit_price: numberOrZero(medication.unit_price) };
}

/** A medication chosen on line `index`: sold by the pack when it has packs, else by the unit. */
export function chooseMedication(lines: readonly LineModel[], index: number, medication: Medication | null): LineModel[] {
  return lines.map((line, at) =>
    at === index
      ? applySaleUnit({ ...line, medication: medication?.id ?? null }, medication, medication ? defaultSaleUnit(medication) : 'unit')
      : line,
  );
}

/** A scanned box into the lines: one more of the same medication and unit, else a line of its own. */
export function scanMedication(lines: readonly LineModel[], medication: Medication): LineModel[] {
  const unit = defaultSaleUnit(medication);
  const same = lines.findIndex((line) => line.medication === medication.id && line.sale_unit === unit);
  if (same >= 0) {
    return lines.map((line, at) => (at === same ? { ...line, quantity: numberOrZero(line.quantity) + 1 } : line));
  }
  const free = lines.findIndex((line) => line.medication === null && line.description.trim() === '');
  const target = free >= 0 ? lines : [...lines, emptyLine()];
  const index = free >= 0 ? free : target.length - 1;
  return target.map((line, at) => (at === index ? applySaleUnit({ ...line, medication: medication.id, quantity: 1 }, medication, unit) : line));
}

/** "Paracétamol 500 mg (comprimé (boîte de 20))": a medication as a line offers it, the unit and pack in brackets. */
export function medicationOptionLabel(medication: Medication): string {
  return `${medication.name} (${unitLabel(medication)})`;
}

/** The hint under a line's medication: its stock in packs and units, the base unit after a bare count. */
export function stockHint(medication: Medication): string {
  const formatted = formatStock(medication, medication.current_stock);
  const bare = !isPackaged(medication) || medication.current_stock <= 0;
  // The unit is already in the stock text; the sentence's own place for it stays empty.
  return translate('billing.stockAvailable', { stock: bare ? `${formatted} ${medication.unit}` : formatted, unit: '' }).trimEnd();
}

// ---- The estimate of a new invoice ----

export interface Estimate {
  total: number;
  vat: number;
  /** 0 means no VAT line. */
  percent: number;
}

/**
 * An amount in hundredths, exact when it has at most two decimals (what a
 * price field holds), so that sums of such amounts stay exact.
 */
function hundredths(value: number): number {
  const scaled = value * 100;
  const whole = Math.round(scaled);
  return Math.abs(scaled - whole) < 1e-6 ? whole : scaled;
}

/**
 * The totals a new invoice will have, shown while it is filled: Σ quantity ×
 * price and the VAT contained in it, T × r ÷ (1 + r). Nothing is rounded;
 * the work is done in hundredths and ten-thousandths so that a whole amount
 * stays whole (1 × 1180 at 18 % contains exactly 180, which floating point
 * would make 180.00000000000003).
 */
export function estimateTotals(lines: readonly Pick<LineModel, 'quantity' | 'unit_price'>[], rate: unknown): Estimate {
  const totalHundredths = lines.reduce((sum, line) => sum + numberOrZero(line.quantity) * hundredths(numberOrZero(line.unit_price)), 0);
  const r = rateInTenThousandths(rate);
  const vatHundredths = r === 0 ? 0 : (totalHundredths * r) / (10000 + r);
  return { total: totalHundredths / 100, vat: vatHundredths / 100, percent: r / 100 };
}

// ---- Who may do what ----

type Roles = readonly string[];

function holds(roles: Roles, ...wanted: string[]): boolean {
  return wanted.some((role) => roles.includes(role));
}

export const invoiceRules = {
  canCreate: (roles: Roles) => holds(roles, 'secretary', 'accountant', 'clinic_admin'),
  /** Changing an invoice after its creation, and issuing a draft. */
  canEditExisting: (roles: Roles) => holds(roles, 'accountant', 'clinic_admin'),
  canCancel: (roles: Roles) => holds(roles, 'clinic_admin'),
  canViewMedicalRecord: (roles: Roles) => holds(roles, 'doctor'),
  canRecordPayment: (roles: Roles) => holds(roles, 'accountant', 'clinic_admin'),
  canRefund: (roles: Roles) => holds(roles, 'clinic_admin'),
  canSeeCashSummary: (roles: Roles) => holds(roles, 'secretary', 'accountant', 'clinic_admin'),
} as const;

/** What the invoice dialog offers on the invoice it shows (none yet: a new one). */
export interface InvoiceDialogRights {
  editable: boolean;
  issue: boolean;
  cancel: boolean;
  medicalRecord: boolean;
  /** The notice that the user may read but not change an existing invoice. */
  restricted: boolean;
}

export function invoiceDialogRights(roles: Roles, invoice: Pick<Invoice, 'status' | 'patient'> | null, exists: boolean): InvoiceDialogRights {
  const status = invoiceStatus(invoice);
  const locked = isLocked(status);
  const editsExisting = invoiceRules.canEditExisting(roles);
  return {
    editable: !locked && (!exists || editsExisting),
    issue: exists && status === 'draft' && editsExisting,
    cancel: exists && !locked && invoiceRules.canCancel(roles),
    medicalRecord: exists && invoiceRules.canViewMedicalRecord(roles) && !!invoice?.patient,
    restricted: exists && !locked && !editsExisting,
  };
}

/** The lock notice of a paid or cancelled invoice. */
export function lockNoticeKey(status: string): string | null {
  if (status === 'cancelled') {
    return 'billing.lockedCancelled';
  }
  return status === 'paid' ? 'billing.lockedPaid' : null;
}
