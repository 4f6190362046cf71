/**
 * A payment's receipt as a PDF, in the request's language: who paid what,
 * when, how, for which invoice, and what the invoice still owes. A refunded
 * payment's receipt carries "REFUNDED" across the page.
 */
import { PAYMENT_METHOD_TEXTS, PAYMENT_STATUS_TEXTS } from './billing-print.ts';
import { type InvoiceTotals, patientDisplay } from './invoices.ts';
import type { Clinic } from '../model/accounts.ts';
import type { Invoice, Payment } from '../model/billing.ts';
import type { Lang } from '../model/language.ts';
import type { Patient } from '../model/patients.ts';
import { PdfDocument } from '../shared/pdf/document.ts';
import { formatDay, formatMoney } from '../shared/pdf/format.ts';

const TEXTS = {
  fr: {
    title: 'Reçu de paiement',
    receipt: (number: string) => `Reçu n° ${number}`,
    refunded: 'REMBOURSÉ',
    pendingNote: "Paiement en attente de validation : il ne compte pas encore dans ce qui est payé.",
    patient: 'Patient',
    invoice: 'Facture',
    date: 'Date du paiement',
    method: 'Mode de paiement',
    status: 'Statut',
    amount: 'Montant reçu',
    invoiceTotal: 'Total de la facture',
    invoicePaid: 'Total payé',
    balance: 'Reste dû',
  },
  en: {
    title: 'Payment receipt',
    receipt: (number: string) => `Receipt no. ${number}`,
    refunded: 'REFUNDED',
    pendingNote: 'Payment awaiting validation: it does not count in what is paid yet.',
    patient: 'Patient',
    invoice: 'Invoice',
    date: 'Payment date',
    method: 'Payment method',
    status: 'Status',
    amount: 'Amount received',
    invoiceTotal: 'Invoice total',
    invoicePaid: 'Total paid',
    balance: 'Balance due',
  },
} as const;

export interface ReceiptPdfInput {
  clinic: Clinic;
  logo?: Uint8Array | null;
  payment: Payment;
  invoice: Invoice;
  /** The invoice's totals as they are now. */
  invoiceState: InvoiceTotals;
  patient: Patient;
  lang: Lang;
  /** The clinic's day (YYYY-MM-DD) the document is dated. */
  day: string;
}

/** The receipt's number: "REC-" and the payment's id on six digits. */
export function receiptNumber(payment: Pick<Payment, 'id'>): string {
  return `REC-${String(payment.id).padStart(6, '0')}`;
}

export async function receiptPdf(input: ReceiptPdfInput): Promise<Uint8Array> {
  const { clinic, payment, invoice, patient, lang } = input;
  const t = TEXTS[lang];
  const money = (hundredths: number) => formatMoney(hundredths, payment.currency, lang);
  const number = receiptNumber(payment);
  const pdf = await PdfDocument.create({
    lang,
    clinic: { name: clinic.name, logo: input.logo },
    title: t.title,
    metadataTitle: `${t.title} ${number}`,
    day: input.day,
    footer: `${clinic.name} · ${number} · ${patient.patient_number}`,
  });
  pdf.heading(t.receipt(number), 1);
  pdf.keyValues([
    [t.patient, patientDisplay(patient)],
    [t.invoice, invoice.number ?? ''],
    [t.date, formatDay(payment.date, lang)],
    [t.method, PAYMENT_METHOD_TEXTS[lang][payment.method]],
    [t.status, PAYMENT_STATUS_TEXTS[lang][payment.status]],
  ]);
  pdf.totals([{ label: t.amount, value: money(payment.amount), strong: true }]);
  if (payment.status === 'pending') pdf.paragraph(t.pendingNote, { muted: true });
  pdf.space(12);
  pdf.totals([
    { label: t.invoiceTotal, value: money(input.invoiceState.total) },
    { label: t.invoicePaid, value: money(input.invoiceState.paid) },
    { label: t.balance, value: money(input.invoiceState.balance), strong: true },
  ]);
  if (payment.status === 'refunded') pdf.stamp(t.refunded);
  return pdf.save();
}
