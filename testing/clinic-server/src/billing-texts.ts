/** How printed billing documents (statements, invoices, receipts) name statuses and payment methods. */
import type { Lang } from './errors.ts';
import type { InvoiceStatus, PaymentMethod, PaymentStatus } from './invoices.ts';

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
