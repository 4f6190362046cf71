/**
 * How invoices move the pharmacy's stock. Issuing takes the base units of the
 * medication lines out of the batches that expire first, all or nothing;
 * cancelling gives back to each batch exactly what was taken from it;
 * changing the lines of an issued invoice gives back and takes again in one
 * step. Nothing here awaits: a caller that checks and changes in one call
 * cannot be overtaken by another request in between.
 */
import { invoiceState, issueInvoice, type IssueRefusal, stockQuantity } from './invoices.ts';
import type { Invoice, InvoiceData, InvoiceLine, StockTake } from '../model/billing.ts';
import type { Medication, MedicationData } from '../model/pharmacy.ts';
import { refreshAlerts, stockByMedication } from '../pharmacy/medications.ts';

/** Base units needed per medication, summed over the lines: 2 boxes of 20 plus 10 tablets need 50. */
export function stockNeeds(lines: readonly InvoiceLine[]): Map<number, number> {
  const needs = new Map<number, number>();
  for (const line of lines) {
    if (line.medication === null) continue;
    needs.set(line.medication, (needs.get(line.medication) ?? 0) + stockQuantity(line));
  }
  return needs;
}

export interface Shortage {
  medication: Medication;
  needed: number;
  available: number;
  missing: number;
}

function takenByMedication(takes: readonly StockTake[]): Map<number, number> {
  const taken = new Map<number, number>();
  for (const take of takes) taken.set(take.medication, (taken.get(take.medication) ?? 0) + take.units);
  return taken;
}

/**
 * What `lines` would lack, medication by medication, if taken now; the stock
 * `holder` already took counts as available to it, since it is given back first.
 */
export function shortages(data: MedicationData, lines: readonly InvoiceLine[], holder?: Invoice): Shortage[] {
  const stock = stockByMedication(data.batches.values());
  const held = takenByMedication(holder?.stock_taken ?? []);
  const short: Shortage[] = [];
  for (const [id, needed] of stockNeeds(lines)) {
    const available = (stock.get(id) ?? 0) + (held.get(id) ?? 0);
    const medication = data.medications.get(id);
    if (!medication) throw new RangeError(`no medication ${id}`);
    if (needed > available) short.push({ medication, needed, available, missing: needed - available });
  }
  return short;
}

function refreshAlertsOf(data: MedicationData, ids: Iterable<number>): void {
  const stock = stockByMedication(data.batches.values());
  for (const id of ids) {
    const medication = data.medications.get(id);
    if (medication) refreshAlerts(medication, stock.get(id) ?? 0);
  }
}

/**
 * Takes what the invoice's lines need out of the batches, earliest expiry
 * first, and records it on the invoice. When anything is short nothing is
 * taken and the shortages are returned.
 */
export function takeStock(data: MedicationData, invoice: Invoice): Shortage[] {
  const short = shortages(data, invoice.lines);
  if (short.length > 0) return short;
  const needs = stockNeeds(invoice.lines);
  const batches = [...data.batches.values()]
    .filter((batch) => needs.has(batch.medication) && batch.remaining > 0)
    .sort((a, b) => a.expiry_date.localeCompare(b.expiry_date) || a.id - b.id);
  for (const batch of batches) {
    const wanted = needs.get(batch.medication)!;
    if (wanted === 0) continue;
    const units = Math.min(wanted, batch.remaining);
    batch.remaining -= units;
    needs.set(batch.medication, wanted - units);
    invoice.stock_taken.push({ medication: batch.medication, batch: batch.id, units });
  }
  refreshAlertsOf(data, needs.keys());
  return [];
}

/** Puts back into each batch what the invoice took from it; the invoice then holds no stock. */
export function giveBackStock(data: MedicationData, invoice: Invoice): void {
  const touched = new Set<number>();
  for (const take of invoice.stock_taken) {
    const batch = data.batches.get(take.batch);
    if (!batch) throw new RangeError(`no batch ${take.batch}`);
    batch.remaining += take.units;
    touched.add(take.medication);
  }
  invoice.stock_taken = [];
  refreshAlertsOf(data, touched);
}

/**
 * Gives the invoice new lines. An invoice holding stock (issued) swaps it:
 * what the old lines took goes back and the new lines take theirs, or, when
 * the new lines are short, nothing changes and the shortages are returned.
 */
export function replaceLines(data: MedicationData, invoice: Invoice, lines: InvoiceLine[]): Shortage[] {
  if (invoice.stage !== 'issued') {
    invoice.lines = lines;
    return [];
  }
  const short = shortages(data, lines, invoice);
  if (short.length > 0) return short;
  giveBackStock(data, invoice);
  invoice.lines = lines;
  const left = takeStock(data, invoice);
  if (left.length > 0) throw new Error('stock checked as enough was short');
  return [];
}

export type IssueOutcome = { refusal: IssueRefusal } | { shortages: Shortage[] } | null;

/**
 * Issues a draft on `day`: takes its medication lines out of stock, fixes
 * the clinic's VAT rate of that day on it and numbers it. Null when done;
 * otherwise why not, with nothing changed.
 */
export function issueWithStock(data: MedicationData & InvoiceData, invoice: Invoice, vatRate: number, day: string): IssueOutcome {
  if (invoice.stage !== 'draft') return { refusal: 'not_draft' };
  if (invoice.lines.length === 0) return { refusal: 'no_lines' };
  const short = takeStock(data, invoice);
  if (short.length > 0) return { shortages: short };
  invoice.vat_rate = vatRate;
  const refusal = issueInvoice(data, invoice, day);
  if (refusal !== null) throw new Error(`draft checked as issuable was refused: ${refusal}`);
  return null;
}

/** Cancels an invoice that is neither paid nor cancelled, giving back the stock its issue took; false otherwise. */
export function cancelWithStock(data: MedicationData & InvoiceData, invoice: Invoice): boolean {
  const status = invoiceState(data, invoice).status;
  if (status === 'paid' || status === 'cancelled') return false;
  giveBackStock(data, invoice);
  invoice.stage = 'cancelled';
  return true;
}
