/**
 * What printed billing documents (statements, invoices, receipts) share: how
 * they name statuses and payment methods, and their table of payments.
 */
import type { InvoiceStatus, Payment, PaymentMethod, PaymentStatus } from '../model/billing.ts';
import type { Lang } from '../model/language.ts';
import type { PdfDocument } from '../shared/pdf/document.ts';
import { formatDay } from '../shared/pdf/format.ts';

export const INVOICE_STATUS_TEXTS: Record<Lang, Record<InvoiceStatus, string>> = {
  fr: { draft: 'Brouillon', issued: 'Émise', pending_payment: 'Paiement partiel', paid: 'Payée', cancelled: 'Annulée' },
  en: { draft: 'Draft', issued: 'Issued', pending_payment: 'Partially paid', paid: 'Paid', cancelled: 'Cancelled' },
};

export const PAYMENT_STATUS_TEXTS: Record<Lang, Record<PaymentStatus, string>> = {
  fr: { pending: 'En attente', validated: 'Validé', refunded: 'Remboursé' },
  en: { pending: 'Pending', validated: 'Completed', refunded: 'Refunded' },
};

export const PAYMENT_METHOD_TEXTS: Record<Lang, Record<PaymentMethod, string>> = {
  fr: { cash: 'Espèces', mobile_money: 'Mobile money', card: 'Carte' },
  en: { cash: 'Cash', mobile_money: 'Mobile money', card: 'Card' },
};

const PAYMENT_COLUMNS = {
  fr: { date: 'Date', invoice: 'Facture', method: 'Mode', status: 'Statut', amount: 'Montant' },
  en: { date: 'Date', invoice: 'Invoice', method: 'Method', status: 'Status', amount: 'Amount' },
} as const;

export interface PaymentsTable {
  lang: Lang;
  payments: readonly Payment[];
  money: (hundredths: number) => string;
  /** When given, a column names each payment's invoice by its number. */
  invoiceNumbers?: ReadonlyMap<number, string>;
  /** Shown when there is no payment. */
  empty?: string;
}

/** The payments in the order given: date, (invoice,) method, status and amount. */
export function paymentsTable(pdf: PdfDocument, { lang, payments, money, invoiceNumbers, empty }: PaymentsTable): void {
  const t = PAYMENT_COLUMNS[lang];
  pdf.table({
    columns: [
      { title: t.date, width: 90 },
      ...(invoiceNumbers ? [{ title: t.invoice, width: 110 }] : []),
      { title: t.method, width: 100 },
      { title: t.status, width: 90 },
      { title: t.amount, width: 109, align: 'right' as const },
    ],
    rows: payments.map((payment) => [
      formatDay(payment.date, lang),
      ...(invoiceNumbers ? [invoiceNumbers.get(payment.invoice) ?? ''] : []),
      PAYMENT_METHOD_TEXTS[lang][payment.method],
      PAYMENT_STATUS_TEXTS[lang][payment.status],
      money(payment.amount),
    ]),
    empty,
  });
}
