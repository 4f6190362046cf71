/**
 * Invoices and payments: what a line is, how totals and VAT are computed, how
 * a draft gets its number, and the JSON shape of an invoice.
 *
 * Every amount is kept in integer hundredths of the currency unit and every
 * VAT rate in integer ten-thousandths (1800 is 18 %), so that sums, VAT and
 * balances are exact; they become decimal texts ("180.00", "0.1800") only in
 * answers.
 */
import type { Clinic } from '../model/accounts.ts';
import type { Invoice, InvoiceData, InvoiceLine, InvoiceStatus, Payment, SaleUnit } from '../model/billing.ts';
import { clinicVatRate, moneyText, rateText, vatIncluded } from '../model/money.ts';

/** What a caller hands in to make a line; the amounts in hundredths. */
export type LineInput =
  | { kind: 'service' | 'lab_test' | 'hospital_nights'; description: string; quantity: number; unit_price: number }
  | {
      kind: 'medication';
      description: string;
      quantity: number;
      unit_price: number;
      medication: number;
      sale_unit: SaleUnit;
      /** Base units in one pack; read only on a line sold by the pack. */
      units_per_pack: number;
    };

export function emptyInvoiceData(): InvoiceData {
  return { invoices: new Map(), payments: new Map(), invoiceNumbers: new Map(), lastInvoiceLineId: 0 };
}

// ---- Lines and totals ----

export function lineTotal(line: Pick<InvoiceLine, 'quantity' | 'unit_price'>): number {
  return line.quantity * line.unit_price;
}

/** Base units the line takes out of the pharmacy's stock; 0 on a line without medication. */
export function stockQuantity(line: InvoiceLine): number {
  return line.medication === null ? 0 : line.quantity * line.units_per_item;
}

export interface InvoiceTotals {
  /** All amounts in hundredths. */
  total: number;
  vat: number;
  paid: number;
  balance: number;
}

export function invoiceTotals(invoice: Invoice, payments: Iterable<Payment>): InvoiceTotals {
  const total = invoice.lines.reduce((sum, line) => sum + lineTotal(line), 0);
  let paid = 0;
  for (const payment of payments) {
    if (payment.invoice === invoice.id && payment.status === 'validated') paid += payment.amount;
  }
  // A cancelled invoice owes nothing, and an overpaid one owes nothing either.
  const balance = invoice.stage === 'cancelled' ? 0 : Math.max(0, total - paid);
  return { total, vat: vatIncluded(total, invoice.vat_rate), paid, balance };
}

/** The status clients see: an issued invoice is partly paid, then paid, as validated payments cover it. */
export function invoiceStatus(invoice: Invoice, totals: InvoiceTotals): InvoiceStatus {
  if (invoice.stage !== 'issued') return invoice.stage;
  if (totals.balance === 0) return 'paid';
  return totals.paid > 0 ? 'pending_payment' : 'issued';
}

/**
 * Status and totals of an invoice, read from `payments` (those of `data`
 * unless given: a list over thousands of invoices hands each its own).
 */
export function invoiceState(
  data: InvoiceData,
  invoice: Invoice,
  payments: Iterable<Payment> = data.payments.values(),
): InvoiceTotals & { status: InvoiceStatus } {
  const totals = invoiceTotals(invoice, payments);
  return { ...totals, status: invoiceStatus(invoice, totals) };
}

export function makeLine(data: InvoiceData, input: LineInput): InvoiceLine {
  const description = input.description.trim();
  if (description === '') throw new RangeError('an invoice line needs a description');
  if (!Number.isSafeInteger(input.quantity) || input.quantity < 1) throw new RangeError(`bad quantity ${input.quantity}`);
  // Whole hundredths, past 2^53 too: a price of fifteen digits is one.
  if (!Number.isInteger(input.unit_price) || input.unit_price < 0) throw new RangeError(`bad unit price ${input.unit_price}`);
  data.lastInvoiceLineId += 1;
  const line = { id: data.lastInvoiceLineId, kind: input.kind, description, quantity: input.quantity, unit_price: input.unit_price };
  if (input.kind !== 'medication') return { ...line, medication: null, sale_unit: 'unit', units_per_item: 1 };
  const byPack = input.sale_unit === 'pack';
  if (byPack && (!Number.isSafeInteger(input.units_per_pack) || input.units_per_pack < 1)) {
    throw new RangeError(`bad pack size ${input.units_per_pack}`);
  }
  return { ...line, medication: input.medication, sale_unit: input.sale_unit, units_per_item: byPack ? input.units_per_pack : 1 };
}

// ---- Life of an invoice ----

export interface NewInvoice {
  clinic: Pick<Clinic, 'id' | 'currency' | 'vat_enabled' | 'vat_rate'>;
  patient: number;
  doctor?: number | null;
  /** YYYY-MM-DD. */
  issue_date: string;
  lines: LineInput[];
}

/** A new draft, not numbered yet, in the clinic's currency and at its VAT rate. */
export function createDraft(data: InvoiceData, input: NewInvoice): Invoice {
  const id = data.invoices.size + 1;
  const invoice: Invoice = {
    id,
    clinic: input.clinic.id,
    number: null,
    stage: 'draft',
    patient: input.patient,
    doctor: input.doctor ?? null,
    issue_date: input.issue_date,
    currency: input.clinic.currency,
    vat_rate: clinicVatRate(input.clinic),
    lines: [],
    stock_taken: [],
  };
  invoice.lines = input.lines.map((line) => makeLine(data, line));
  data.invoices.set(id, invoice);
  return invoice;
}

export function formatInvoiceNumber(year: string, sequence: number): string {
  return `FAC-${year}-${String(sequence).padStart(5, '0')}`;
}

/** Gives the invoice the clinic's next number of the year of `day`, unless it has one: a number is never changed. */
export function numberInvoice(data: InvoiceData, invoice: Invoice, day: string): string {
  if (invoice.number !== null) return invoice.number;
  const year = day.slice(0, 4);
  const key = `${invoice.clinic}:${year}`;
  const sequence = (data.invoiceNumbers.get(key) ?? 0) + 1;
  data.invoiceNumbers.set(key, sequence);
  invoice.number = formatInvoiceNumber(year, sequence);
  return invoice.number;
}

export type IssueRefusal = 'not_draft' | 'no_lines';

/** Issues a draft on `day`, keeping the number it may already hold; the reason when it cannot be issued. */
export function issueInvoice(data: InvoiceData, invoice: Invoice, day: string): IssueRefusal | null {
  if (invoice.stage !== 'draft') return 'not_draft';
  if (invoice.lines.length === 0) return 'no_lines';
  numberInvoice(data, invoice, day);
  invoice.stage = 'issued';
  return null;
}

/** The patient's draft that new lines go to: the latest one of the clinic, if any. */
export function currentDraft(data: InvoiceData, clinic: number, patient: number): Invoice | undefined {
  let found: Invoice | undefined;
  for (const invoice of data.invoices.values()) {
    if (invoice.clinic === clinic && invoice.patient === patient && invoice.stage === 'draft') {
      if (!found || invoice.id > found.id) found = invoice;
    }
  }
  return found;
}

export interface ServerLines extends Omit<NewInvoice, 'issue_date'> {
  /** The clinic's day (YYYY-MM-DD): the issue date of a new draft and the year of its number. */
  day: string;
}

/**
 * Adds lines the server bills by itself (validated laboratory tests, the
 * nights of a stay) to the patient's current draft, or to a new draft when
 * there is none, and numbers that draft so the order or stay can name it.
 */
export function addLinesToDraft(data: InvoiceData, input: ServerLines): Invoice {
  if (input.lines.length === 0) throw new RangeError('no lines to add');
  let invoice = currentDraft(data, input.clinic.id, input.patient);
  if (invoice) {
    invoice.lines.push(...input.lines.map((line) => makeLine(data, line)));
    if (invoice.doctor === null && input.doctor != null) invoice.doctor = input.doctor;
  } else {
    invoice = createDraft(data, { ...input, issue_date: input.day });
  }
  numberInvoice(data, invoice, input.day);
  return invoice;
}

// ---- Answers ----

export interface InvoiceLineRecord {
  id: number;
  description: string;
  quantity: number;
  unit_price: string;
  medication: number | null;
  sale_unit: SaleUnit;
  line_total: string;
  stock_quantity: number;
}

export interface InvoiceRecord {
  id: number;
  number: string | null;
  status: InvoiceStatus;
  patient: number;
  patient_display: string;
  doctor: number | null;
  issue_date: string;
  currency: string;
  lines: InvoiceLineRecord[];
  total_amount: string;
  vat_amount: string;
  vat_rate: string;
  amount_paid: string;
  balance_due: string;
}

/** "Awa Diop (PAT-2025-00001)". */
export function patientDisplay(patient: { first_name: string; last_name: string; patient_number: string }): string {
  const name = [patient.first_name, patient.last_name].filter((part) => part !== '').join(' ');
  return `${name} (${patient.patient_number})`;
}

export function invoiceRecord(
  data: InvoiceData,
  invoice: Invoice,
  patient: Parameters<typeof patientDisplay>[0],
  payments?: Iterable<Payment>,
): InvoiceRecord {
  const state = invoiceState(data, invoice, payments);
  return {
    id: invoice.id,
    number: invoice.number,
    status: state.status,
    patient: invoice.patient,
    patient_display: patientDisplay(patient),
    doctor: invoice.doctor,
    issue_date: invoice.issue_date,
    currency: invoice.currency,
    lines: invoice.lines.map((line) => ({
      id: line.id,
      description: line.description,
      quantity: line.quantity,
      unit_price: moneyText(line.unit_price),
      medication: line.medication,
      sale_unit: line.sale_unit,
      line_total: moneyText(lineTotal(line)),
      stock_quantity: stockQuantity(line),
    })),
    total_amount: moneyText(state.total),
    vat_amount: moneyText(state.vat),
    vat_rate: rateText(invoice.vat_rate),
    amount_paid: moneyText(state.paid),
    balance_due: moneyText(state.balance),
  };
}
