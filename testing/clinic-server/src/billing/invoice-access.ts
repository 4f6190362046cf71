/** Invoices as the routes reach them: who reads and changes them, the checks of a body's lines and header, the JSON shape. */
import type { FastifyRequest } from 'fastify';
import type { Shortage } from './invoice-stock.ts';
import { invoiceRecord, type LineInput } from './invoices.ts';
import type { Account, Role } from '../model/accounts.ts';
import { type Invoice, type InvoiceLine, SALE_UNITS, type SaleUnit } from '../model/billing.ts';
import type { Lang } from '../model/language.ts';
import { parseMoney } from '../model/money.ts';
import type { Patient } from '../model/patients.ts';
import { isCalendarDate } from '../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../shared/context.ts';
import { invalidField, notFound, requiredField, translate } from '../shared/errors.ts';
import { accountName, maySeePatient, pathId, requireRole } from '../shared/rules.ts';
import type { Store } from '../shared/store.ts';

/** Who reads invoices and their payments; a doctor only those of his or her patients. */
export const BILLING_READ_ROLES: readonly Role[] = ['secretary', 'accountant', 'clinic_admin', 'doctor'];
export const CREATE_ROLES: readonly Role[] = ['secretary', 'accountant', 'clinic_admin'];
/** Changing an invoice once created, and issuing it. */
export const EDIT_ROLES: readonly Role[] = ['accountant', 'clinic_admin'];
export const CANCEL_ROLES: readonly Role[] = ['clinic_admin'];

/**
 * Whether the account sees the invoice: staff who read billing see the
 * clinic's invoices, a doctor with no other staff role those of the patients
 * he or she sees; a patient's own account sees its own, drafts included
 * (the portal lists a draft as such, without its PDF).
 */
export function seesInvoice(store: Store, account: Account, invoice: Invoice): boolean {
  if (invoice.clinic !== account.clinic) return false;
  const patient = store.data.patients.get(invoice.patient);
  if (!patient) return false;
  if (account.roles.includes('patient')) return patient.account === account.id;
  return maySeePatient(store.data.emergencyGrants, account, patient);
}

export function invoicePatient(store: Store, invoice: Invoice): Patient {
  const patient = store.data.patients.get(invoice.patient);
  if (!patient) throw new Error(`invoice ${invoice.id} has no patient`);
  return patient;
}

/** 403 unless the account reads billing; a patient's account is let through, to its own invoices. */
export function requireBillingReader(account: Account): void {
  if (!account.roles.includes('patient')) requireRole(account, BILLING_READ_ROLES);
}

/** The invoice of the path as the account may see it; 404 otherwise. */
export function visibleInvoice(store: Store, account: Account, rawId: string): Invoice {
  requireBillingReader(account);
  const invoice = store.data.invoices.get(pathId(rawId));
  if (!invoice || !seesInvoice(store, account, invoice)) throw notFound();
  return invoice;
}

/** "Paracétamol 500 mg — missing: 30 comprimé; …" in the reader's language. */
export function shortageList(shortages: readonly Shortage[]): (lang: Lang) => string {
  return (lang) =>
    shortages
      .map(({ medication, missing }) => translate('stock_shortage', lang, { name: medication.name, missing, unit: medication.unit }))
      .join('; ');
}

export function whole(value: unknown): number | null {
  if (typeof value === 'number') return Number.isSafeInteger(value) ? value : null;
  if (typeof value === 'string' && /^\s*\d+\s*$/.test(value)) return Number(value);
  return null;
}

export function invoiceAccess(context: AppContext) {
  const { store } = context;
  const patientOf = (invoice: Invoice) => invoicePatient(store, invoice);

  const doctorName = (id: number | null): string | null => {
    const user = id === null ? undefined : store.account(store.data.doctors.get(id)?.user ?? NaN);
    return user ? accountName(user) : null;
  };

  const record = (invoice: Invoice) => invoiceRecord(store.data, invoice, patientOf(invoice));

  /** The invoice of the path for a change by one of `roles`. */
  const invoiceFor = (request: FastifyRequest<{ Params: { id: string } }>, roles: readonly Role[]): Invoice => {
    const account = signedIn(request);
    const invoice = visibleInvoice(store, account, request.params.id);
    requireRole(account, roles);
    return invoice;
  };

  /**
   * The lines of a body, in order. `current`: the invoice being changed,
   * whose lines may keep a medication archived since, or a way of selling it
   * the catalogue no longer offers.
   */
  const linesOf = (account: Account, body: Record<string, unknown>, current: Invoice | null): LineInput[] => {
    const sent = body.lines;
    if (sent === undefined || sent === null) throw requiredField('lines');
    if (!Array.isArray(sent)) throw invalidField('lines');
    if (sent.length === 0) throw invalidField('lines', 'lines_required');
    return sent.map((raw, index): LineInput => {
      const line = { line: index + 1 };
      if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) throw invalidField('lines', 'line_invalid', line);
      const item = raw as Record<string, unknown>;
      const description = typeof item.description === 'string' ? item.description.trim() : '';
      if (description === '') throw invalidField('lines', 'line_description_required', line);
      const quantity = whole(item.quantity);
      if (quantity === null || quantity < 1) throw invalidField('lines', 'line_quantity_invalid', line);
      const unit_price = parseMoney(item.unit_price);
      if (unit_price === null || unit_price < 0) throw invalidField('lines', 'line_price_invalid', line);

      if (item.medication === undefined || item.medication === null || item.medication === '') {
        // A line the server billed by itself keeps its kind when it comes back unchanged.
        const kept = current?.lines.find((old) => old.medication === null && old.description === description);
        return { kind: kept?.kind === 'medication' || !kept ? 'service' : kept.kind, description, quantity, unit_price };
      }
      const medicationId = whole(item.medication);
      const medication = medicationId === null ? undefined : store.data.medications.get(medicationId);
      if (!medication || medication.clinic !== account.clinic) throw invalidField('lines', 'line_unknown_medication', line);
      const saleUnit = item.sale_unit ?? 'unit';
      if (typeof saleUnit !== 'string' || !SALE_UNITS.includes(saleUnit as SaleUnit)) throw invalidField('lines', 'line_invalid', line);
      const sale_unit = saleUnit as SaleUnit;
      const held: InvoiceLine | undefined = current?.lines.find((old) => old.medication === medication.id && old.sale_unit === sale_unit);
      if (!held) {
        if (!medication.is_active) throw invalidField('lines', 'line_medication_archived', { ...line, name: medication.name });
        if (sale_unit === 'pack' && medication.units_per_pack === 1) {
          throw invalidField('lines', 'line_not_packaged', { ...line, name: medication.name, unit: medication.unit });
        }
        if (sale_unit === 'unit' && medication.units_per_pack > 1 && !medication.allow_unit_sale) {
          throw invalidField('lines', 'line_no_unit_sale', { ...line, name: medication.name, pack: medication.pack_unit });
        }
      }
      const units_per_pack = held?.units_per_item ?? medication.units_per_pack;
      return { kind: 'medication', description, quantity, unit_price, medication: medication.id, sale_unit, units_per_pack };
    });
  };

  /** Patient, doctor and issue date of a body, checked in the order of the invoice form. */
  const headerOf = (account: Account, body: Record<string, unknown>) => {
    const patientId = whole(body.patient);
    if (body.patient === undefined || body.patient === null || body.patient === '') throw requiredField('patient');
    const patient = patientId === null ? undefined : store.data.patients.get(patientId);
    if (!patient || !maySeePatient(store.data.emergencyGrants, account, patient)) throw invalidField('patient', 'unknown_patient');
    let doctor: number | null = null;
    if (body.doctor !== undefined && body.doctor !== null && body.doctor !== '') {
      doctor = whole(body.doctor);
      const profile = doctor === null ? undefined : store.data.doctors.get(doctor);
      if (!profile || profile.clinic !== account.clinic) throw invalidField('doctor', 'unknown_doctor');
    }
    const issue_date = body.issue_date;
    if (issue_date === undefined || issue_date === null || issue_date === '') throw requiredField('issue_date');
    if (typeof issue_date !== 'string' || !isCalendarDate(issue_date)) throw invalidField('issue_date', 'invalid_date');
    return { patient: patient.id, doctor, issue_date };
  };

  const clinicOf = (account: Account) => store.clinic(account.clinic!)!;

  /** The invoices the account sees, the latest issue date first. */
  const visibleInvoices = (account: Account): Invoice[] => {
    requireBillingReader(account);
    const rows: Invoice[] = [];
    for (const invoice of store.data.invoices.values()) if (seesInvoice(store, account, invoice)) rows.push(invoice);
    return rows.sort((a, b) => b.issue_date.localeCompare(a.issue_date) || b.id - a.id);
  };
  return { patientOf, doctorName, record, invoiceFor, linesOf, headerOf, clinicOf, visibleInvoices };
}
