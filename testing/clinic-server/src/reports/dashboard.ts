/**
 * The dashboard's figures, computed from the stored records: appointments of
 * the last 30 days, payments received over the last 6 months, and the
 * invoices issued over those months by what they still owe.
 */
import { seesAppointment } from '../appointments/appointments.ts';
import { invoiceState } from '../billing/invoices.ts';
import { paymentsByInvoice } from '../billing/payments.ts';
import type { Account } from '../model/accounts.ts';
import { moneyText } from '../model/money.ts';
import type { SeedData } from '../model/store.ts';
import { addDays } from '../shared/clinic-clock.ts';

export const DASHBOARD_DAYS = 30;
export const DASHBOARD_MONTHS = 6;

/** The invoice statuses the chart shows, in its order. */
const INVOICE_STATUSES = ['paid', 'pending_payment', 'issued'] as const;

export interface DashboardStats {
  currency: string;
  appointments: {
    days: { date: string; completed: number; no_show: number; cancelled: number }[];
    totals: { completed: number; no_show: number; cancelled: number };
    /** No-shows over attended plus no-shows; null when both are 0. */
    no_show_rate: number | null;
  };
  revenue: { months: { month: string; amount: string }[]; total: string };
  invoices: { statuses: { status: string; count: number; amount: string }[]; balance_due: string };
}

/** YYYY-MM of the month `offset` months from the month of `day`. */
function monthOf(day: string, offset: number): string {
  const year = Number(day.slice(0, 4));
  const month = Number(day.slice(5, 7)) - 1 + offset;
  const shifted = new Date(Date.UTC(year, month, 1));
  return `${shifted.getUTCFullYear()}-${String(shifted.getUTCMonth() + 1).padStart(2, '0')}`;
}

export function dashboardStats(data: SeedData, account: Account, currency: string, today: string): DashboardStats {
  const clinic = account.clinic;

  const firstDay = addDays(today, -(DASHBOARD_DAYS - 1));
  const days = Array.from({ length: DASHBOARD_DAYS }, (_, index) => ({ date: addDays(firstDay, index), completed: 0, no_show: 0, cancelled: 0 }));
  const dayIndex = new Map(days.map((day, index) => [day.date, index]));
  // A doctor alone counts only his or her own appointments, as on the appointment list.
  for (const appointment of data.appointments.values()) {
    const index = dayIndex.get(appointment.date);
    if (index === undefined || !seesAppointment(account, appointment, data.doctors)) continue;
    const status = appointment.status;
    if (status === 'completed' || status === 'no_show' || status === 'cancelled') days[index]![status] += 1;
  }
  const totals = { completed: 0, no_show: 0, cancelled: 0 };
  for (const day of days) {
    totals.completed += day.completed;
    totals.no_show += day.no_show;
    totals.cancelled += day.cancelled;
  }
  const seen = totals.completed + totals.no_show;

  const months = Array.from({ length: DASHBOARD_MONTHS }, (_, index) => monthOf(today, index - (DASHBOARD_MONTHS - 1)));
  const received = new Map(months.map((month) => [month, 0]));
  // A refunded payment has left the validated ones: what stays is the money kept.
  for (const payment of data.payments.values()) {
    if (payment.clinic !== clinic || payment.status !== 'validated' || payment.date > today) continue;
    const month = payment.date.slice(0, 7);
    const sum = received.get(month);
    if (sum !== undefined) received.set(month, sum + payment.amount);
  }
  let revenueTotal = 0;
  for (const sum of received.values()) revenueTotal += sum;

  const byStatus = new Map(INVOICE_STATUSES.map((status) => [status as string, { count: 0, amount: 0 }]));
  let balanceDue = 0;
  const from = `${months[0]}-01`;
  const payments = paymentsByInvoice(data.payments.values());
  for (const invoice of data.invoices.values()) {
    if (invoice.clinic !== clinic || invoice.stage !== 'issued' || invoice.issue_date < from || invoice.issue_date > today) continue;
    const state = invoiceState(data, invoice, payments.get(invoice.id) ?? []);
    const entry = byStatus.get(state.status);
    if (!entry) continue;
    entry.count += 1;
    entry.amount += state.total;
    balanceDue += state.balance;
  }

  return {
    currency,
    appointments: { days, totals, no_show_rate: seen === 0 ? null : totals.no_show / seen },
    revenue: { months: months.map((month) => ({ month, amount: moneyText(received.get(month)!) })), total: moneyText(revenueTotal) },
    invoices: {
      statuses: INVOICE_STATUSES.map((status) => ({ status, count: byStatus.get(status)!.count, amount: moneyText(byStatus.get(status)!.amount) })),
      balance_due: moneyText(balanceDue),
    },
  };
}
