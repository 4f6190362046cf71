/**
 * Payments: when one may be recorded or refunded, and the cash summary of a
 * set of payments. Amounts in hundredths, as in `invoices.ts`.
 */
import { invoiceState } from './invoices.ts';
import {
  type Invoice,
  type InvoiceData,
  type Payment,
  PAYMENT_METHODS,
  type PaymentMethod,
  type PaymentStatus,
} from '../model/billing.ts';
import { nextId } from '../shared/rules.ts';

export type PaymentRefusal =
  | { code: 'payment_invoice_draft' | 'payment_invoice_locked' | 'amount_not_positive'; balance?: undefined }
  | { code: 'amount_above_balance'; balance: number };

export interface PaymentInput {
  /** Hundredths. */
  amount: number;
  method: PaymentMethod;
  /** YYYY-MM-DD. */
  date: string;
}

/** Why this amount cannot be paid on the invoice now, or null when it can. */
export function paymentRefusal(data: InvoiceData, invoice: Invoice, amount: number): PaymentRefusal | null {
  const state = invoiceState(data, invoice);
  if (state.status === 'draft') return { code: 'payment_invoice_draft' };
  if (state.status === 'paid' || state.status === 'cancelled') return { code: 'payment_invoice_locked' };
  if (amount <= 0) return { code: 'amount_not_positive' };
  if (amount > state.balance) return { code: 'amount_above_balance', balance: state.balance };
  return null;
}

/** Records a validated payment of the invoice, or tells why it cannot be. */
export function recordPayment(data: InvoiceData, invoice: Invoice, input: PaymentInput): Payment | PaymentRefusal {
  const refusal = paymentRefusal(data, invoice, input.amount);
  if (refusal) return refusal;
  const payment: Payment = {
    id: nextId(data.payments),
    clinic: invoice.clinic,
    invoice: invoice.id,
    amount: input.amount,
    currency: invoice.currency,
    method: input.method,
    status: 'validated',
    date: input.date,
  };
  data.payments.set(payment.id, payment);
  return payment;
}

/** Refunds a validated payment; false when it is not one (pending, or refunded already). */
export function refundPayment(payment: Payment): boolean {
  if (payment.status !== 'validated') return false;
  payment.status = 'refunded';
  return true;
}

/** Each invoice's payments, from one pass: a list over thousands of invoices reads them this way. */
export function paymentsByInvoice(payments: Iterable<Payment>): Map<number, Payment[]> {
  const byInvoice = new Map<number, Payment[]>();
  for (const payment of payments) {
    const list = byInvoice.get(payment.invoice);
    if (list) list.push(payment);
    else byInvoice.set(payment.invoice, [payment]);
  }
  return byInvoice;
}

export interface PaymentSummary {
  status: PaymentStatus;
  /** Hundredths. */
  total: number;
  count: number;
  /** One entry for each method present, in the order of `PAYMENT_METHODS`. */
  by_method: { method: PaymentMethod; count: number; amount: number }[];
}

/** The total, count and split by method of the payments of `status` among `payments`. */
export function summarize(payments: Iterable<Payment>, status: PaymentStatus): PaymentSummary {
  const methods = new Map<PaymentMethod, { count: number; amount: number }>();
  let total = 0;
  let count = 0;
  for (const payment of payments) {
    if (payment.status !== status) continue;
    total += payment.amount;
    count += 1;
    const entry = methods.get(payment.method) ?? { count: 0, amount: 0 };
    entry.count += 1;
    entry.amount += payment.amount;
    methods.set(payment.method, entry);
  }
  const by_method = PAYMENT_METHODS.filter((method) => methods.has(method)).map((method) => ({ method, ...methods.get(method)! }));
  return { status, total, count, by_method };
}

/** Whether a day lies between two bounds, each included and each optional. */
export function withinDays(day: string, from: string | null, to: string | null): boolean {
  return (from === null || day >= from) && (to === null || day <= to);
}
