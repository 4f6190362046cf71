import { labelMap } from '../core/labels/label-map';
import { QueryValue } from '../core/lists/api-resource';

/** In the order the method choices list them. */
export const PAYMENT_METHODS = ['cash', 'mobile_money', 'card'] as const;
export type PaymentMethod = (typeof PAYMENT_METHODS)[number];

/** In the order the status filter lists them. */
export const PAYMENT_STATUSES = ['pending', 'validated', 'refunded'] as const;
export type PaymentStatus = (typeof PAYMENT_STATUSES)[number];

export const PAYMENT_METHOD_LABELS = labelMap('labels.paymentMethod', PAYMENT_METHODS);
export const PAYMENT_STATUS_LABELS = labelMap('labels.paymentStatus', PAYMENT_STATUSES);

/** A payment as the payment resource answers it. */
export interface Payment {
  id: number;
  invoice: number;
  invoice_number: string;
  patient_display: string;
  /** Decimal text with two decimals. */
  amount: string;
  currency: string;
  method: PaymentMethod;
  status: PaymentStatus;
  /** YYYY-MM-DD. */
  date: string;
}

/** What recording a payment sends. */
export interface PaymentBody {
  invoice: number;
  amount: number;
  method: PaymentMethod;
  /** YYYY-MM-DD. */
  date: string;
}

/** The payment entry of the invoice dialog. */
export interface PaymentModel {
  amount: number | null;
  method: PaymentMethod | null;
  date: Date | null;
}

export function emptyPaymentModel(today = new Date()): PaymentModel {
  return { amount: 0, method: 'cash', date: today };
}

/** The totals of a period as the summary resource answers them. */
export interface PaymentSummary {
  status: PaymentStatus;
  total: string;
  currency: string;
  count: number;
  date_from: string | null;
  date_to: string | null;
  by_method: { method: PaymentMethod; count: number; amount: string }[];
}

export function paymentMethodLabel(method: string): string {
  return (PAYMENT_METHOD_LABELS as Record<string, string>)[method] ?? method;
}

export function paymentStatusLabel(status: string): string {
  return (PAYMENT_STATUS_LABELS as Record<string, string>)[status] ?? '';
}

/** Only a validated payment can be given back. */
export function isRefundable(payment: Pick<Payment, 'status'>): boolean {
  return payment.status === 'validated';
}

/** The payments page's filters, as its address holds them. */
export interface PaymentFilters {
  search?: string;
  status?: string;
  method?: string;
  /** YYYY-MM-DD. */
  dateFrom?: string;
  dateTo?: string;
}

export type PaymentFilterParams = Readonly<Record<string, QueryValue>>;

/**
 * The filter set the payments list, its export and the cash summary share:
 * each filter under the server's key, only when set; never the page.
 */
export function filterParams(filters: PaymentFilters): PaymentFilterParams {
  const params: Record<string, QueryValue> = {};
  const keyed: [string, string | undefined][] = [
    ['search', filters.search],
    ['status', filters.status],
    ['method', filters.method],
    ['date_from', filters.dateFrom],
    ['date_to', filters.dateTo],
  ];
  for (const [key, value] of keyed) {
    if (value) {
      params[key] = value;
    }
  }
  return params;
}

/** Two query sets that would send the same request. */
export function sameParams(a: PaymentFilterParams | null | undefined, b: PaymentFilterParams | null | undefined): boolean {
  const left = a ?? {};
  const right = b ?? {};
  const keys = Object.keys(left);
  return keys.length === Object.keys(right).length && keys.every((key) => Object.hasOwn(right, key) && left[key] === right[key]);
}

/** The dictionary key of the summary's period line, chosen from the dates asked for. */
export function periodKey(params: PaymentFilterParams | null | undefined): string {
  const from = params?.['date_from'];
  const to = params?.['date_to'];
  if (from && to) {
    return from === to ? 'payments.summary.onDay' : 'payments.summary.between';
  }
  if (from) {
    return 'payments.summary.since';
  }
  return to ? 'payments.summary.until' : 'payments.summary.today';
}

/** The summary's title: the status its total covers, collected ones until it answers. */
export function summaryTitleKey(summary: Pick<PaymentSummary, 'status'> | null | undefined): string {
  return `payments.summary.title.${summary?.status ?? 'validated'}`;
}
