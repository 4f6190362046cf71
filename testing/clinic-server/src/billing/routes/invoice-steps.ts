/**
 * An invoice's issue (which takes the medication lines out of stock and numbers
 * it), its cancellation (which gives that stock back) and its PDF. Two issues of
 * one draft sent together give one success, whatever order they arrive in.
 */
import type { FastifyInstance } from 'fastify';
import { CANCEL_ROLES, EDIT_ROLES, invoiceAccess, shortageList, visibleInvoice } from '../invoice-access.ts';
import { invoicePdf } from '../invoice-pdf.ts';
import { cancelWithStock, issueWithStock } from '../invoice-stock.ts';
import { clinicVatRate } from '../../model/money.ts';
import { clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { languageOf, notFound, refused } from '../../shared/errors.ts';

export async function invoiceStepRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { patientOf, doctorName, record, invoiceFor, clinicOf } = invoiceAccess(context);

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
