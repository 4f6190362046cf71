/**
 * A patient's account statement as a PDF: the invoices billed to the patient
 * and the payments received, with the totals, in the request's language.
 */
import { INVOICE_STATUS_TEXTS, paymentsTable } from './billing-print.ts';
import { invoiceStatus, invoiceTotals } from './invoices.ts';
import type { Clinic } from '../model/accounts.ts';
import type { Invoice, Payment } from '../model/billing.ts';
import type { Lang } from '../model/language.ts';
import type { Patient } from '../model/patients.ts';
import { PdfDocument } from '../shared/pdf/document.ts';
import { formatDay, formatMoney } from '../shared/pdf/format.ts';

const TEXTS = {
  fr: {
    title: 'Relevé de compte',
    issuedOn: 'Édité le',
    patient: 'Patient',
    patientNumber: 'N° patient',
    dateOfBirth: 'Date de naissance',
    phone: 'Téléphone',
    invoices: 'Factures',
    payments: 'Paiements',
    number: 'Numéro',
    date: 'Date',
    status: 'Statut',
    total: 'Total',
    paid: 'Payé',
    balance: 'Reste dû',
    noInvoices: 'Aucune facture.',
    noPayments: 'Aucun paiement.',
    totalInvoiced: 'Total facturé',
    totalPaid: 'Total payé',
    balanceDue: 'Solde dû',
    cancelledNote: 'Les factures annulées ne comptent pas dans les totaux.',
  },
  en: {
    title: 'Account statement',
    issuedOn: 'Issued on',
    patient: 'Patient',
    patientNumber: 'Patient ID',
    dateOfBirth: 'Date of birth',
    phone: 'Phone',
    invoices: 'Invoices',
    payments: 'Payments',
    number: 'Number',
    date: 'Date',
    status: 'Status',
    total: 'Total',
    paid: 'Paid',
    balance: 'Balance due',
    noInvoices: 'No invoices.',
    noPayments: 'No payments.',
    totalInvoiced: 'Total invoiced',
    totalPaid: 'Total paid',
    balanceDue: 'Balance due',
    cancelledNote: 'Cancelled invoices do not count in the totals.',
  },
} as const;

export interface StatementInput {
  clinic: Clinic;
  /** The clinic's print logo (PNG or JPEG), when it has one. */
  logo?: Uint8Array | null;
  patient: Patient;
  /** The patient's invoices; drafts are not billed yet and are left out. */
  invoices: Invoice[];
  /** At least the payments of those invoices. */
  payments: Payment[];
  lang: Lang;
  /** The clinic's day (YYYY-MM-DD) the statement is dated. */
  day: string;
}

export async function statementPdf(input: StatementInput): Promise<Uint8Array> {
  const { clinic, patient, lang } = input;
  const t = TEXTS[lang];
  const money = (hundredths: number) => formatMoney(hundredths, clinic.currency, lang);
  const pdf = await PdfDocument.create({
    lang,
    clinic: { name: clinic.name, logo: input.logo },
    title: t.title,
    metadataTitle: `${t.title} ${patient.patient_number}`,
    day: input.day,
    footer: `${clinic.name} · ${patient.patient_number}`,
  });

  pdf.heading(`${patient.first_name} ${patient.last_name}`, 1);
  pdf.keyValues([
    [t.patientNumber, patient.patient_number],
    [t.dateOfBirth, formatDay(patient.date_of_birth, lang)],
    [t.phone, patient.phone],
  ]);

  const billed = input.invoices
    .map((invoice) => {
      const totals = invoiceTotals(invoice, input.payments);
      return { invoice, totals, status: invoiceStatus(invoice, totals) };
    })
    .filter(({ status }) => status !== 'draft')
    .sort((a, b) => a.invoice.issue_date.localeCompare(b.invoice.issue_date) || a.invoice.id - b.invoice.id);
  const counted = billed.filter(({ status }) => status !== 'cancelled');
  const numbers = new Map(billed.map(({ invoice }) => [invoice.id, invoice.number ?? '']));
  const received = input.payments
    .filter((payment) => numbers.has(payment.invoice))
    .sort((a, b) => a.date.localeCompare(b.date) || a.id - b.id);

  pdf.heading(t.invoices);
  pdf.table({
    columns: [
      { title: t.number, width: 100 },
      { title: t.date, width: 76 },
      { title: t.status, width: 92 },
      { title: t.total, width: 76, align: 'right' },
      { title: t.paid, width: 76, align: 'right' },
      { title: t.balance, width: 79, align: 'right' },
    ],
    rows: billed.map(({ invoice, totals, status }) => [
      invoice.number ?? '',
      formatDay(invoice.issue_date, lang),
      INVOICE_STATUS_TEXTS[lang][status],
      money(totals.total),
      money(totals.paid),
      money(totals.balance),
    ]),
    empty: t.noInvoices,
  });

  pdf.heading(t.payments);
  paymentsTable(pdf, { lang, payments: received, money, invoiceNumbers: numbers, empty: t.noPayments });

  const sum = (key: 'total' | 'paid' | 'balance') => counted.reduce((total, { totals }) => total + totals[key], 0);
  pdf.totals([
    { label: t.totalInvoiced, value: money(sum('total')) },
    { label: t.totalPaid, value: money(sum('paid')) },
    { label: t.balanceDue, value: money(sum('balance')), strong: true },
  ]);
  if (billed.length !== counted.length) pdf.paragraph(t.cancelledNote, { size: 8.5, muted: true });
  return pdf.save();
}
