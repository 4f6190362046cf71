/**
 * Payments: the list with its filters, recording a payment against an
 * invoice, refunds, the receipt PDF, the CSV export and the cash summary.
 * Every check and the change it allows happen in one synchronous step:
 * payments sent together past an invoice's balance are refused, and two
 * refunds of one payment give one.
 */
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { BILLING_READ_ROLES, invoicePatient, seesInvoice } from '../invoice-access.ts';
import { invoiceState, patientDisplay } from '../invoices.ts';
import { recordPayment, refundPayment, summarize, withinDays } from '../payments.ts';
import { receiptPdf } from '../receipt-pdf.ts';
import type { Account, Role } from '../../model/accounts.ts';
import { type Invoice, type Payment, PAYMENT_METHODS, PAYMENT_STATUSES } from '../../model/billing.ts';
import { moneyText, parseMoney } from '../../model/money.ts';
import { bodyOf, requiredChoice } from '../../shared/body.ts';
import { clinicToday, isCalendarDate } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { toCsv } from '../../shared/csv.ts';
import { sendCsv, sendPdf } from '../../shared/downloads.ts';
import { invalidField, languageOf, notFound, refused, requiredField } from '../../shared/errors.ts';
import { choiceParam, dayParam, idParam, paginate, textParam } from '../../shared/paging.ts';
import { formatMoney } from '../../shared/pdf/format.ts';
import { bySearch, pathId, requireRole } from '../../shared/rules.ts';

const RECORD_ROLES: readonly Role[] = ['accountant', 'clinic_admin'];
const REFUND_ROLES: readonly Role[] = ['clinic_admin'];
const SUMMARY_ROLES: readonly Role[] = ['secretary', 'accountant', 'clinic_admin'];

export async function paymentRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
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

  app.get('/payments/', async (request) => {
    const rows = filtered(request, visiblePayments(signedIn(request), BILLING_READ_ROLES), true);
    const page = paginate(request, rows);
    return { ...page, results: page.results.map(record) };
  });

  app.post('/payments/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, RECORD_ROLES);
    const body = bodyOf(request);
    if (body.invoice === undefined || body.invoice === null || body.invoice === '') throw requiredField('invoice');
    const invoiceId = typeof body.invoice === 'number' ? body.invoice : typeof body.invoice === 'string' ? pathId(body.invoice) : NaN;
    const invoice = store.data.invoices.get(invoiceId);
    if (!invoice || !seesInvoice(store, account, invoice)) throw invalidField('invoice', 'unknown_invoice');
    if (body.amount === undefined || body.amount === null || body.amount === '') throw requiredField('amount');
    const amount = parseMoney(body.amount);
    if (amount === null) throw invalidField('amount', 'invalid_amount');
    const method = requiredChoice(body, 'method', PAYMENT_METHODS);
    const date = body.date;
    if (date === undefined || date === null || date === '') throw requiredField('date');
    if (typeof date !== 'string' || !isCalendarDate(date)) throw invalidField('date', 'invalid_date');

    const result = recordPayment(store.data, invoice, { amount, method, date });
    if ('code' in result) {
      if (result.code === 'amount_above_balance') {
        const { balance } = result;
        throw invalidField('amount', result.code, { balance: (lang) => formatMoney(balance, invoice.currency, lang) });
      }
      if (result.code === 'amount_not_positive') throw invalidField('amount', result.code);
      throw refused(result.code);
    }
    return reply.code(201).send(record(result));
  });

  // The three before the `{id}` routes, as the real server routes them.
  app.get('/payments/export/', async (request, reply) => {
    const rows = filtered(request, visiblePayments(signedIn(request), BILLING_READ_ROLES), true);
    const csv = toCsv(
      ['date', 'invoice_number', 'patient', 'amount', 'currency', 'method', 'status'],
      rows.map((payment) => {
        const answer = record(payment);
        return [answer.date, answer.invoice_number, answer.patient_display, answer.amount, answer.currency, answer.method, answer.status];
      }),
    );
    return sendCsv(reply, csv, 'payments-export.csv');
  });

  /**
   * The total of the payments in one status ("validated" unless asked),
   * under the list's filters; with neither bound, over the clinic's today.
   */
  app.get('/payments/summary/', async (request) => {
    const account = signedIn(request);
    const status = choiceParam(request, 'status', PAYMENT_STATUSES) ?? 'validated';
    let from = dayParam(request, 'date_from');
    let to = dayParam(request, 'date_to');
    if (from === null && to === null) from = to = clinicToday();
    const rows = filtered(request, visiblePayments(account, SUMMARY_ROLES), false).filter((payment) => withinDays(payment.date, from, to));
    const summary = summarize(rows, status);
    return {
      status,
      total: moneyText(summary.total),
      currency: store.clinic(account.clinic!)!.currency,
      count: summary.count,
      date_from: from,
      date_to: to,
      by_method: summary.by_method.map((entry) => ({ ...entry, amount: moneyText(entry.amount) })),
    };
  });

  app.get<{ Params: { id: string } }>('/payments/:id/', async (request) => record(paymentOf(request, BILLING_READ_ROLES)));

  app.post<{ Params: { id: string } }>('/payments/:id/refund/', async (request) => {
    const payment = paymentOf(request, REFUND_ROLES);
    if (!refundPayment(payment)) throw refused('refund_not_validated');
    return record(payment);
  });

  app.get<{ Params: { id: string } }>('/payments/:id/pdf/', async (request, reply) => {
    const payment = paymentOf(request, BILLING_READ_ROLES);
    const invoice = invoiceOf(payment);
    const clinic = store.clinic(invoice.clinic)!;
    const pdf = await receiptPdf({
      clinic,
      logo: store.printLogo(clinic.id),
      payment,
      invoice,
      invoiceState: invoiceState(store.data, invoice),
      patient: patientOf(invoice),
      lang: languageOf(request),
      day: clinicToday(),
    });
    return sendPdf(reply, pdf, `receipt-${payment.id}.pdf`);
  });
}
