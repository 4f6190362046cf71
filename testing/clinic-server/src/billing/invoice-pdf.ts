/**
 * An invoice as a PDF, in the request's language: its lines, the total with
 * the VAT it includes, what is paid and what is owed. A draft prints as a
 * pro forma invoice, a cancelled one with "CANCELLED" across every page.
 */
import { INVOICE_STATUS_TEXTS, paymentsTable } from './billing-print.ts';
import { invoiceStatus, invoiceTotals, lineTotal, patientDisplay } from './invoices.ts';
import type { Clinic } from '../model/accounts.ts';
import type { Invoice, Payment } from '../model/billing.ts';
import type { Lang } from '../model/language.ts';
import type { Patient } from '../model/patients.ts';
import type { Medication } from '../model/pharmacy.ts';
import { PdfDocument } from '../shared/pdf/document.ts';
import { formatDay, formatMoney } from '../shared/pdf/format.ts';

const TEXTS = {
  fr: {
    invoice: 'Facture',
    proForma: 'Facture pro forma',
    proFormaNote: "Document pro forma : cette facture est un brouillon, elle n'est pas encore émise et ne peut pas être payée.",
    cancelled: 'ANNULÉE',
    cancelledNote: 'Cette facture est annulée : elle ne doit plus rien.',
    patient: 'Patient',
    issueDate: "Date d'émission",
    doctor: 'Médecin',
    status: 'Statut',
    description: 'Description',
    quantity: 'Qté',
    saleUnit: 'Unité',
    unitPrice: 'Prix unitaire',
    lineTotal: 'Total',
    noLines: 'Aucune ligne.',
    total: 'Total TTC',
    vat: (rate: string) => `dont TVA (${rate} %)`,
    paid: 'Payé',
    balance: 'Reste dû',
    payments: 'Paiements',
  },
  en: {
    invoice: 'Invoice',
    proForma: 'Pro forma invoice',
    proFormaNote: 'Pro forma document: this invoice is a draft, not issued yet, and cannot be paid.',
    cancelled: 'CANCELLED',
    cancelledNote: 'This invoice is cancelled: nothing is owed on it.',
    patient: 'Patient',
    issueDate: 'Issue date',
    doctor: 'Doctor',
    status: 'Status',
    description: 'Description',
    quantity: 'Qty',
    saleUnit: 'Unit',
    unitPrice: 'Unit price',
    lineTotal: 'Total',
    noLines: 'No lines.',
    total: 'Total incl. VAT',
    vat: (rate: string) => `incl. VAT (${rate}%)`,
    paid: 'Paid',
    balance: 'Balance due',
    payments: 'Payments',
  },
} as const;

export interface InvoicePdfInput {
  clinic: Clinic;
  logo?: Uint8Array | null;
  invoice: Invoice;
  patient: Patient;
  /** The doctor's name, when the invoice names one. */
  doctor?: string | null;
  /** At least the invoice's payments. */
  payments: Payment[];
  /** To name the unit each medication line is sold in. */
  medications: Map<number, Medication>;
  lang: Lang;
  /** The clinic's day (YYYY-MM-DD) the document is dated. */
  day: string;
}

/** A rate in ten-thousandths as the percent people read: 1800 is "18", 550 is "5,5" in French. */
function percent(tenThousandths: number, lang: Lang): string {
  return new Intl.NumberFormat(lang === 'fr' ? 'fr-FR' : 'en-US', { maximumFractionDigits: 2 }).format(tenThousandths / 100);
}

export async function invoicePdf(input: InvoicePdfInput): Promise<Uint8Array> {
  const { clinic, invoice, patient, lang } = input;
  const t = TEXTS[lang];
  const money = (hundredths: number) => formatMoney(hundredths, invoice.currency, lang);
  const payments = input.payments.filter((payment) => payment.invoice === invoice.id).sort((a, b) => a.date.localeCompare(b.date) || a.id - b.id);
  const totals = invoiceTotals(invoice, payments);
  const status = invoiceStatus(invoice, totals);
  const draft = status === 'draft';
  const title = draft ? t.proForma : t.invoice;
  const name = invoice.number ?? '';
  const pdf = await PdfDocument.create({
    lang,
    clinic: { name: clinic.name, logo: input.logo },
    title,
    metadataTitle: `${title} ${name}`.trim(),
    day: input.day,
    footer: `${clinic.name} · ${[title, name].filter(Boolean).join(' ')} · ${patient.patient_number}`,
  });

  pdf.heading([title, name].filter(Boolean).join(' '), 1);
  if (draft) pdf.paragraph(t.proFormaNote, { size: 9, bold: true });
  pdf.keyValues([
    [t.patient, patientDisplay(patient)],
    [t.issueDate, formatDay(invoice.issue_date, lang)],
    [t.status, INVOICE_STATUS_TEXTS[lang][status]],
    ...(input.doctor ? [[t.doctor, input.doctor] as [string, string]] : []),
  ]);

  const saleUnit = (line: Invoice['lines'][number]): string => {
    const medication = line.medication === null ? undefined : input.medications.get(line.medication);
    if (!medication) return '';
    return line.sale_unit === 'pack' && medication.units_per_pack > 1 ? medication.pack_unit : medication.unit;
  };
  pdf.table({
    columns: [
      { title: t.description, width: 210 },
      { title: t.quantity, width: 40, align: 'right' },
      { title: t.saleUnit, width: 70 },
      { title: t.unitPrice, width: 90, align: 'right' },
      { title: t.lineTotal, width: 95, align: 'right' },
    ],
    rows: invoice.lines.map((line) => [line.description, String(line.quantity), saleUnit(line), money(line.unit_price), money(lineTotal(line))]),
    empty: t.noLines,
  });

  pdf.totals([
    { label: t.total, value: money(totals.total), strong: true },
    ...(invoice.vat_rate > 0 ? [{ label: t.vat(percent(invoice.vat_rate, lang)), value: money(totals.vat) }] : []),
    ...(draft ? [] : [{ label: t.paid, value: money(totals.paid) }, { label: t.balance, value: money(totals.balance), strong: true }]),
  ]);

  if (payments.length > 0) {
    pdf.heading(t.payments);
    paymentsTable(pdf, { lang, payments, money });
  }
  if (status === 'cancelled') {
    pdf.paragraph(t.cancelledNote, { muted: true });
    pdf.stamp(t.cancelled);
  }
  return pdf.save();
}
