/**
 * Invoices: the list, creation and changes of an invoice and its lines,
 * issue (which takes the medication lines out of stock and numbers it),
 * cancellation (which gives that stock back), the CSV export and the PDF.
 *
 * Every check and the change it allows happen in one synchronous step, with
 * no `await` in between: two issues of one draft sent together give one
 * success, whatever order they arrive in.
 */
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { bodyOf } from '../body.ts';
import { clinicToday, isCalendarDate } from '../clinic-clock.ts';
import { signedIn, type AppContext } from '../context.ts';
import { toCsv } from '../csv.ts';
import { sendCsv, sendPdf } from '../downloads.ts';
import { invalidField, languageOf, notFound, refused, requiredField, translate, type Lang } from '../errors.ts';
import { invoicePdf } from '../invoice-pdf.ts';
import { cancelWithStock, issueWithStock, replaceLines, type Shortage } from '../invoice-stock.ts';
import {
  INVOICE_STATUSES,
  SALE_UNITS,
  clinicVatRate,
  createDraft,
  invoiceRecord,
  invoiceState,
  lineTotal,
  makeLine,
  parseMoney,
  type Invoice,
  type InvoiceLine,
  type LineInput,
  type SaleUnit,
} from '../invoices.ts';
import { paginate, choiceParam, textParam } from '../paging.ts';
import { paymentsByInvoice } from '../payments.ts';
import { formatMoney } from '../pdf/format.ts';
import { accountName, bySearch, maySeePatient, pathId, requireRole } from '../rules.ts';
import type { Account, Role } from '../seed.ts';
import type { Patient } from '../seed-patients.ts';
import type { Store } from '../store.ts';

/** Who reads invoices and their payments; a doctor only those of his or her patients. */
export const BILLING_READ_ROLES: readonly Role[] = ['secretary', 'accountant', 'clinic_admin', 'doctor'];
const CREATE_ROLES: readonly Role[] = ['secretary', 'accountant', 'clinic_admin'];
/** Changing an invoice once created, and issuing it. */
const EDIT_ROLES: readonly Role[] = ['accountant', 'clinic_admin'];
const CANCEL_ROLES: readonly Role[] = ['clinic_admin'];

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
function shortageList(shortages: readonly Shortage[]): (lang: Lang) => string {
  return (lang) =>
    shortages
      .map(({ medication, missing }) => translate('stock_shortage', lang, { name: medication.name, missing, unit: medication.unit }))
      .join('; ');
}

function whole(value: unknown): number | null {
  if (typeof value === 'number') return Number.isSafeInteger(value) ? value : null;
  if (typeof value === 'string' && /^\s*\d+\s*$/.test(value)) return Number(value);
  return null;
}

export async function invoiceRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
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

  app.get('/billing/', async (request) => {
    const account = signedIn(request);
    let rows = visibleInvoices(account);
    rows = bySearch(rows, textParam(request, 'search'), (invoice) => {
      const patient = patientOf(invoice);
      return { texts: [patient.first_name, patient.last_name, patient.patient_number, invoice.number ?? ''] };
    });
    const status = choiceParam(request, 'status', INVOICE_STATUSES);
    const payments = paymentsByInvoice(store.data.payments.values());
    if (status !== null) rows = rows.filter((invoice) => invoiceState(store.data, invoice, payments.get(invoice.id) ?? []).status === status);
    const page = paginate(request, rows);
    return {
      ...page,
      results: page.results.map((invoice) => invoiceRecord(store.data, invoice, patientOf(invoice), payments.get(invoice.id) ?? [])),
    };
  });

  app.post('/billing/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, CREATE_ROLES);
    const body = bodyOf(request);
    const header = headerOf(account, body);
    const lines = linesOf(account, body, null);
    const invoice = createDraft(store.data, { clinic: clinicOf(account), ...header, lines });
    return reply.code(201).send(record(invoice));
  });

  // Before the `{id}` routes, as the real server routes them. No filter: every invoice the user sees.
  app.get('/billing/export/', async (request, reply) => {
    const account = signedIn(request);
    const rows = visibleInvoices(account);
    const payments = paymentsByInvoice(store.data.payments.values());
    const csv = toCsv(
      ['number', 'status', 'issue_date', 'patient', 'currency', 'total_amount', 'vat_amount', 'amount_paid', 'balance_due'],
      rows.map((invoice) => {
        const answer = invoiceRecord(store.data, invoice, patientOf(invoice), payments.get(invoice.id) ?? []);
        return [
          answer.number,
          answer.status,
          answer.issue_date,
          answer.patient_display,
          answer.currency,
          answer.total_amount,
          answer.vat_amount,
          answer.amount_paid,
          answer.balance_due,
        ];
      }),
    );
    return sendCsv(reply, csv, 'invoices-export.csv');
  });

  app.get<{ Params: { id: string } }>('/billing/:id/', async (request) =>
    record(visibleInvoice(store, signedIn(request), request.params.id)),
  );

  // Replaces the whole invoice, lines included; an issued invoice swaps the stock its lines hold.
  app.put<{ Params: { id: string } }>('/billing/:id/', async (request) => {
    const account = signedIn(request);
    const invoice = invoiceFor(request, EDIT_ROLES);
    const state = invoiceState(store.data, invoice);
    if (state.status === 'paid' || state.status === 'cancelled') throw refused('invoice_locked');
    const body = bodyOf(request);
    const header = headerOf(account, body);
    const lines = linesOf(account, body, invoice).map((input) => makeLine(store.data, input));
    const total = lines.reduce((sum, line) => sum + lineTotal(line), 0);
    if (total < state.paid) {
      const currency = invoice.currency;
      throw invalidField('lines', 'total_below_paid', {
        total: (lang) => formatMoney(total, currency, lang),
        paid: (lang) => formatMoney(state.paid, currency, lang),
      });
    }
    const short = replaceLines(store.data, invoice, lines);
    if (short.length > 0) throw invalidField('lines', 'insufficient_stock', { items: shortageList(short) });
    Object.assign(invoice, header);
    if (invoice.stage === 'draft') invoice.vat_rate = clinicVatRate(clinicOf(account));
    return record(invoice);
  });

  app.post<{ Params: { id: string } }>('/billing/:id/issue/', async (request) => {
    const account = signedIn(request);
    const invoice = invoiceFor(request, EDIT_ROLES);
    const outcome = issueWithStock(store.data, invoice, clinicVatRate(clinicOf(account)), clinicToday());
    if (outcome !== null && 'refusal' in outcome) throw refused(outcome.refusal === 'not_draft' ? 'invoice_not_draft' : 'invoice_no_lines');
    if (outcome !== null) throw refused('insufficient_stock', { items: shortageList(outcome.shortages) });
    return record(invoice);
  });

  app.post<{ Params: { id: string } }>('/billing/:id/cancel/', async (request) => {
    const invoice = invoiceFor(request, CANCEL_ROLES);
    if (!cancelWithStock(store.data, invoice)) throw refused('invoice_locked');
    return record(invoice);
  });

  app.get<{ Params: { id: string } }>('/billing/:id/pdf/', async (request, reply) => {
    const account = signedIn(request);
    const invoice = visibleInvoice(store, account, request.params.id);
    // A draft is no bill yet: its patient sees it listed, never printed.
    if (account.roles.includes('patient') && invoice.stage === 'draft') throw notFound();
    const clinic = store.clinic(invoice.clinic)!;
    const payments = [...store.data.payments.values()].filter((payment) => payment.invoice === invoice.id);
    const pdf = await invoicePdf({
      clinic,
      logo: store.printLogo(clinic.id),
      invoice,
      patient: patientOf(invoice),
      doctor: doctorName(invoice.doctor),
      payments,
      medications: store.data.medications,
      lang: languageOf(request),
      day: clinicToday(),
    });
    return sendPdf(reply, pdf, `invoice-${invoice.number ?? invoice.id}.pdf`);
  });
}
