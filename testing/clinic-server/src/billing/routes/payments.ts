/** Payments: the list, recording one, the export, one payment and its refund. */
import type { FastifyInstance } from 'fastify';
import { BILLING_READ_ROLES, seesInvoice } from '../invoice-access.ts';
import { paymentAccess, RECORD_ROLES, REFUND_ROLES } from '../payment-access.ts';
import { recordPayment, refundPayment } from '../payments.ts';
import { PAYMENT_METHODS } from '../../model/billing.ts';
import { parseMoney } from '../../model/money.ts';
import { bodyOf, requiredChoice } from '../../shared/body.ts';
import { isCalendarDate } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { toCsv } from '../../shared/csv.ts';
import { sendCsv } from '../../shared/downloads.ts';
import { invalidField, refused, requiredField } from '../../shared/errors.ts';
import { paginate } from '../../shared/paging.ts';
import { formatMoney } from '../../shared/pdf/format.ts';
import { pathId, requireRole } from '../../shared/rules.ts';

export async function paymentRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { record, visiblePayments, filtered, paymentOf } = paymentAccess(context);

  app.get('/payments/', async (request) => {
    const rows = filtered(request, visiblePayments(signedIn(request), BILLING_READ_ROLES), true);
    return paginate(request, rows, record);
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

  app.get<{ Params: { id: string } }>('/payments/:id/', async (request) => record(paymentOf(request, BILLING_READ_ROLES)));

  app.post<{ Params: { id: string } }>('/payments/:id/refund/', async (request) => {
    const payment = paymentOf(request, REFUND_ROLES);
    if (!refundPayment(payment)) throw refused('refund_not_validated');
    return record(payment);
  });
}
