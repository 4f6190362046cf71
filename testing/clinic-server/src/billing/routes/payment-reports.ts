/** The cash summary of a span of days, and a payment's receipt (PDF). */
import type { FastifyInstance } from 'fastify';
import { BILLING_READ_ROLES } from '../invoice-access.ts';
import { invoiceState } from '../invoices.ts';
import { paymentAccess, SUMMARY_ROLES } from '../payment-access.ts';
import { summarize, withinDays } from '../payments.ts';
import { receiptPdf } from '../receipt-pdf.ts';
import { PAYMENT_STATUSES } from '../../model/billing.ts';
import { moneyText } from '../../model/money.ts';
import { clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { languageOf } from '../../shared/errors.ts';
import { choiceParam, dayParam } from '../../shared/paging.ts';

export async function paymentReportRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { invoiceOf, patientOf, visiblePayments, filtered, paymentOf } = paymentAccess(context);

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
