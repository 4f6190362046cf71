import { translate } from '@jsverse/transloco';

import { APPOINTMENTS_URL } from '../../../records/appointment.service';
import { CONSULTATIONS_URL } from '../../../records/consultation.service';
import { PRESCRIPTIONS_URL } from '../../../records/prescription.service';
import { BarSeries, valueOf } from '../../../core/charts/bar-geometry';
import { DonutSegment } from '../../../core/charts/donut-geometry';
import { parseIsoDate, toIsoDate } from '../../../core/dates/iso-date';
import { environment } from '../../../core/environment';
import { ToneTable } from '../../../core/labels/status-tone';
import { ApiRequest } from '../../../core/lists/api-resource';
import { formatMoney } from '../../../core/money/format-money';
import { INVOICES_URL } from '../../../records/invoice.service';
import { AUDIT_LOG_URL } from '../../data/audit';

export const DASHBOARD_STATS_URL = `${environment.apiBaseUrl}/reports/dashboard/`;

/** The charts' figures; the server chooses the periods. */
export interface DashboardStats {
  currency: string;
  appointments?: {
    days: { date: string; completed: number; no_show: number; cancelled: number }[];
    totals: { completed: number };
    no_show_rate: number | null;
  } | null;
  revenue?: { months: { month: string; amount: string }[]; total: string } | null;
  invoices?: { statuses: { status: string; count: number; amount: string }[]; balance_due: string } | null;
}

/** Which blocks a user sees, and so which requests the page sends: the union of the user's roles. */
export interface DashboardFlags {
  seesSchedule: boolean;
  seesClinicalQueue: boolean;
  seesBilling: boolean;
  seesCashSummary: boolean;
  seesCharts: boolean;
  isClinicAdmin: boolean;
}

const FLAG_ROLES: Readonly<Record<keyof DashboardFlags, readonly string[]>> = {
  seesSchedule: ['doctor', 'secretary', 'clinic_admin'],
  seesClinicalQueue: ['doctor', 'clinic_admin'],
  seesBilling: ['secretary', 'accountant', 'clinic_admin', 'doctor'],
  seesCashSummary: ['secretary', 'accountant', 'clinic_admin'],
  seesCharts: ['clinic_admin', 'secretary', 'doctor', 'accountant'],
  isClinicAdmin: ['clinic_admin'],
};

export function dashboardFlags(hasRole: (...roles: string[]) => boolean): DashboardFlags {
  const flags = {} as DashboardFlags;
  for (const flag of Object.keys(FLAG_ROLES) as (keyof DashboardFlags)[]) {
    flags[flag] = hasRole(...FLAG_ROLES[flag]);
  }
  return flags;
}

export type DashboardHolder =
  | 'todaysAppointments'
  | 'draftConsultations'
  | 'draftPrescriptions'
  | 'issuedInvoices'
  | 'pendingPaymentInvoices'
  | 'stats'
  | 'recentActivity';

/** Each holder's request; none where its block is not shown. Counts ask for one record only. */
export function dashboardRequests(flags: DashboardFlags, today: Date): Record<DashboardHolder, ApiRequest> {
  const when = (flag: boolean, request: ApiRequest) => (flag ? request : undefined);
  return {
    todaysAppointments: when(flags.seesSchedule, { url: APPOINTMENTS_URL, params: { date: toIsoDate(today), page_size: 5 } }),
    draftConsultations: when(flags.seesClinicalQueue, { url: CONSULTATIONS_URL, params: { status: 'draft', page_size: 1 } }),
    draftPrescriptions: when(flags.seesClinicalQueue, { url: PRESCRIPTIONS_URL, params: { status: 'draft', page_size: 1 } }),
    issuedInvoices: when(flags.seesBilling, { url: INVOICES_URL, params: { status: 'issued', page_size: 1 } }),
    pendingPaymentInvoices: when(flags.seesBilling, { url: INVOICES_URL, params: { status: 'pending_payment', page_size: 1 } }),
    stats: when(flags.seesCharts, DASHBOARD_STATS_URL),
    recentActivity: when(flags.isClinicAdmin, { url: AUDIT_LOG_URL, params: { page_size: 8 } }),
  };
}

/** The schedule's chips: an appointment still to come reads as confirmed (green) or pending, one done as information. */
export const SCHEDULE_TONES: ToneTable = {
  completed: 'info',
  confirmed: 'success',
  pending: 'warning',
  cancelled: 'error',
  no_show: 'error',
};

/** "Awa Diop Ndiaye (P-2026-0001)" → "AD": the first letters of the first two words of the name. */
export function patientInitials(display: string | null | undefined): string {
  const name = (display ?? '').split('(')[0].trim();
  const words = name.split(/\s+/).filter((word) => word !== '');
  return ((words[0]?.[0] ?? '') + (words[1]?.[0] ?? '')).toUpperCase();
}

/** Upper-cases the first character only: "mercredi 5 mars" → "Mercredi 5 mars". */
export function capitalize(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export interface AppointmentsChart {
  categories: string[];
  categoryTitles: string[];
  series: BarSeries[];
  attended: number;
  /** Null when the server has no rate. */
  noShowRate: string | null;
}

export interface RevenueChart {
  categories: string[];
  categoryTitles: string[];
  series: BarSeries[];
  total: string;
  thisMonth: string;
}

export interface InvoicesChart {
  segments: DonutSegment[];
  balanceDue: string;
}

const INVOICE_SEGMENTS: Readonly<Record<string, { labelKey: string; color: string }>> = {
  paid: { labelKey: 'dashboard.charts.invoicesPaid', color: 'var(--chart-teal)' },
  pending_payment: { labelKey: 'dashboard.charts.invoicesPartial', color: 'var(--chart-blue)' },
  issued: { labelKey: 'dashboard.charts.invoicesIssued', color: 'var(--chart-amber)' },
};

/** An amount sent as decimal text; one that is no number counts 0 rather than spoiling sums and paths. */
function amountOf(text: string | number | null | undefined): number {
  return valueOf(typeof text === 'number' ? text : Number(text));
}

/** Everything the page builds from the figures, in one UI language read once. */
export class DashboardCharts {
  private readonly dayLabel: Intl.DateTimeFormat;
  private readonly dayTitle: Intl.DateTimeFormat;
  private readonly monthLabel: Intl.DateTimeFormat;
  private readonly monthTitle: Intl.DateTimeFormat;
  private readonly percent: Intl.NumberFormat;
  readonly integer: (value: number) => string;
  readonly compact: (value: number) => string;

  constructor(private readonly language: string) {
    this.dayLabel = new Intl.DateTimeFormat(language, { day: 'numeric', month: 'short' });
    this.dayTitle = new Intl.DateTimeFormat(language, { weekday: 'long', day: 'numeric', month: 'long' });
    this.monthLabel = new Intl.DateTimeFormat(language, { month: 'short' });
    this.monthTitle = new Intl.DateTimeFormat(language, { month: 'long', year: 'numeric' });
    this.percent = new Intl.NumberFormat(language, { style: 'percent', maximumFractionDigits: 1 });
    const integer = new Intl.NumberFormat(language, { maximumFractionDigits: 0 });
    const compact = new Intl.NumberFormat(language, { notation: 'compact', maximumFractionDigits: 1 });
    this.integer = (value) => integer.format(value);
    this.compact = (value) => compact.format(value);
  }

  money(amount: string | number, currency: string): string {
    return formatMoney(amountOf(amount), currency, this.language);
  }

  appointments(stats: DashboardStats | undefined): AppointmentsChart | null {
    const data = stats?.appointments;
    if (!data) {
      return null;
    }
    const days = data.days ?? [];
    const dates = days.map((day) => parseIsoDate(day.date));
    const series = (key: 'completed' | 'no_show' | 'cancelled', labelKey: string, color: string): BarSeries => ({
      key,
      label: translate(labelKey),
      color,
      values: days.map((day) => valueOf(day[key])),
    });
    const rate = data.no_show_rate;
    return {
      categories: dates.map((date) => this.dayLabel.format(date)),
      categoryTitles: dates.map((date) => capitalize(this.dayTitle.format(date))),
      series: [
        series('completed', 'dashboard.charts.completed', 'var(--chart-blue)'),
        series('no_show', 'dashboard.charts.noShow', 'var(--chart-amber)'),
        series('cancelled', 'dashboard.charts.cancelled', 'var(--chart-muted)'),
      ],
      attended: valueOf(data.totals?.completed),
      noShowRate: typeof rate === 'number' && Number.isFinite(rate) ? this.percent.format(rate) : null,
    };
  }

  revenue(stats: DashboardStats | undefined): RevenueChart | null {
    const data = stats?.revenue;
    if (!stats || !data) {
      return null;
    }
    const months = data.months ?? [];
    const firsts = months.map((month) => parseIsoDate(`${month.month}-01`));
    const values = months.map((month) => amountOf(month.amount));
    return {
      categories: firsts.map((date) => capitalize(this.monthLabel.format(date))),
      categoryTitles: firsts.map((date) => capitalize(this.monthTitle.format(date))),
      series: [{ key: 'revenue', label: translate('dashboard.charts.revenueSeries'), color: 'var(--chart-blue)', values }],
      total: this.money(data.total, stats.currency),
      thisMonth: this.money(values.at(-1) ?? 0, stats.currency),
    };
  }

  invoices(stats: DashboardStats | undefined): InvoicesChart | null {
    const data = stats?.invoices;
    if (!stats || !data) {
      return null;
    }
    return {
      segments: (data.statuses ?? []).map((entry) => {
        // A status the table lacks still shows, under its own name and in a neutral colour.
        const look = Object.hasOwn(INVOICE_SEGMENTS, entry.status) ? INVOICE_SEGMENTS[entry.status] : undefined;
        return {
          key: entry.status,
          label: look ? translate(look.labelKey) : entry.status,
          color: look?.color ?? 'var(--chart-muted)',
          value: valueOf(entry.count),
          detail: this.money(entry.amount, stats.currency),
        };
      }),
      balanceDue: this.money(data.balance_due, stats.currency),
    };
  }
}
