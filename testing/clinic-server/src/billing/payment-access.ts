/** Payments as the routes reach them: who reads and takes them, the list's filters, the JSON shape. */
import type { FastifyRequest } from 'fastify';
import { BILLING_READ_ROLES, invoicePatient, seesInvoice } from './invoice-access.ts';
import { patientDisplay } from './invoices.ts';
import { withinDays } from './payments.ts';
import type { Account, Role } from '../model/accounts.ts';
import { type Invoice, type Payment, PAYMENT_METHODS, PAYMENT_STATUSES } from '../model/billing.ts';
import { moneyText } from '../model/money.ts';
import { type AppContext, signedIn } from '../shared/context.ts';
import { notFound } from '../shared/errors.ts';
import { choiceParam, dayParam, idParam, textParam } from '../shared/paging.ts';
import { bySearch, pathId, requireRole } from '../shared/rules.ts';

export const RECORD_ROLES: readonly Role[] = ['accountant', 'clinic_admin'];
export const REFUND_ROLES: readonly Role[] = ['clinic_admin'];
export const SUMMARY_ROLES: readonly Role[] = ['secretary', 'accountant', 'clinic_admin'];

export function paymentAccess(context: AppContext) {
  const { store } = context;
  const invoiceOf = (payment: Payment): Invoice => {
    const invoice = store.data.invoices.get(payment.invoice);
    if (!invoice) throw new Error(`payment ${payment.id} has no invoice`);
    return invoice;
  };

  const patientOf = (invoice: Invoice) => invoicePatient(store, invoice);

  const record = (payment: Payment) => {
    const invoice = invoiceOf(payment);
    return {
      id: payment.id,
      invoice: payment.invoice,
      invoice_number: invoice.number ?? '',
      patient_display: patientDisplay(patientOf(invoice)),
      amount: moneyText(payment.amount),
      currency: payment.currency,
      method: payment.method,
      status: payment.status,
      date: payment.date,
    };
  };

  /** The payments of the invoices the account sees, the latest first. */
  const visiblePayments = (account: Account, roles: readonly Role[]): Payment[] => {
    requireRole(account, roles);
    const seen = new Map<number, boolean>();
    const rows: Payment[] = [];
    for (const payment of store.data.payments.values()) {
      let sees = seen.get(payment.invoice);
      if (sees === undefined) {
        sees = seesInvoice(store, account, invoiceOf(payment));
        seen.set(payment.invoice, sees);
      }
      if (sees) rows.push(payment);
    }
    return rows.sort((a, b) => b.date.localeCompare(a.date) || b.id - a.id);
  };

  /** The list's filters: invoice, search (patient name or number, invoice number), status, method and a span of days. */
  const filtered = (request: FastifyRequest, rows: Payment[], withStatus: boolean): Payment[] => {
    const invoice = idParam(request, 'invoice');
    if (invoice !== null) rows = rows.filter((payment) => payment.invoice === invoice);
    if (withStatus) {
      const status = choiceParam(request, 'status', PAYMENT_STATUSES);
      if (status !== null) rows = rows.filter((payment) => payment.status === status);
    }
    const method = choiceParam(request, 'method', PAYMENT_METHODS);
    if (method !== null) rows = rows.filter((payment) => payment.method === method);
    const from = dayParam(request, 'date_from');
    const to = dayParam(request, 'date_to');
    if (from !== null || to !== null) rows = rows.filter((payment) => withinDays(payment.date, from, to));
    return bySearch(rows, textParam(request, 'search'), (payment) => {
      const invoice = invoiceOf(payment);
      const patient = patientOf(invoice);
      return { texts: [patient.first_name, patient.last_name, patient.patient_number, invoice.number ?? ''] };
    });
  };

  const paymentOf = (request: FastifyRequest<{ Params: { id: string } }>, roles: readonly Role[]): Payment => {
    const account = signedIn(request);
    requireRole(account, BILLING_READ_ROLES);
    const payment = store.data.payments.get(pathId(request.params.id));
    if (!payment || !seesInvoice(store, account, invoiceOf(payment))) throw notFound();
    requireRole(account, roles);
    return payment;
  };
  return { invoiceOf, patientOf, record, visiblePayments, filtered, paymentOf };
}
