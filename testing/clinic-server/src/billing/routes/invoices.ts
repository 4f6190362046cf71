/**
 * Invoices: the list, creation, the export, one invoice and the change of its
 * lines. Every check and the change it allows happen in one synchronous step,
 * with no `await` in between.
 */
import type { FastifyInstance } from 'fastify';
import { CREATE_ROLES, EDIT_ROLES, invoiceAccess, shortageList, visibleInvoice } from '../invoice-access.ts';
import { replaceLines } from '../invoice-stock.ts';
import { createDraft, invoiceRecord, invoiceState, lineTotal, makeLine } from '../invoices.ts';
import { paymentsByInvoice } from '../payments.ts';
import { INVOICE_STATUSES } from '../../model/billing.ts';
import { clinicVatRate } from '../../model/money.ts';
import { bodyOf } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { toCsv } from '../../shared/csv.ts';
import { sendCsv } from '../../shared/downloads.ts';
import { invalidField, refused } from '../../shared/errors.ts';
import { choiceParam, paginate, textParam } from '../../shared/paging.ts';
import { formatMoney } from '../../shared/pdf/format.ts';
import { bySearch, requireRole } from '../../shared/rules.ts';

export async function invoiceRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { patientOf, record, invoiceFor, linesOf, headerOf, clinicOf, visibleInvoices } = invoiceAccess(context);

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
    return paginate(request, rows, (invoice) => invoiceRecord(store.data, invoice, patientOf(invoice), payments.get(invoice.id) ?? []));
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
}
