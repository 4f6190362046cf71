import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { environment } from '../../../core/environment';
import { en } from '../../../i18n/en';
import { fr } from '../../../i18n/fr';
import { DashboardCharts, DashboardStats, dashboardFlags, dashboardRequests, patientInitials } from './dashboard-stats';

const NNBSP = '\u202f';
const NBSP = '\u00a0';
/** Intl's spaces in percent and compact forms differ between engines: compared as plain spaces. */
const plain = (text: string | null) => text?.replace(/[\u00a0\u202f]/g, ' ') ?? null;
const API = environment.apiBaseUrl;

const STATS: DashboardStats = {
  currency: 'EUR',
  appointments: {
    days: [
      { date: '2025-03-04', completed: 2, no_show: 1, cancelled: 0 },
      { date: '2025-03-05', completed: 5, no_show: 0, cancelled: 1 },
    ],
    totals: { completed: 7 },
    no_show_rate: 0.125,
  },
  revenue: {
    months: [
      { month: '2025-01', amount: '1500.00' },
      { month: '2025-02', amount: 'abc' },
      { month: '2025-03', amount: '250.50' },
    ],
    total: '1750.50',
  },
  invoices: {
    statuses: [
      { status: 'paid', count: 3, amount: '300.00' },
      { status: 'pending_payment', count: 2, amount: '200.00' },
      { status: 'issued', count: 3, amount: '90.00' },
    ],
    balance_due: '150.00',
  },
};

describe('dashboard roles', () => {
  const holders = (roles: string[]) => {
    const flags = dashboardFlags((...wanted) => wanted.some((role) => roles.includes(role)));
    const requests = dashboardRequests(flags, new Date(2025, 2, 5, 23, 30));
    return { flags, sent: Object.keys(requests).filter((holder) => requests[holder as keyof typeof requests]) };
  };

  it.each([
    { roles: ['accountant'], sent: ['issuedInvoices', 'pendingPaymentInvoices', 'stats'], cash: true },
    { roles: ['secretary'], sent: ['todaysAppointments', 'issuedInvoices', 'pendingPaymentInvoices', 'stats'], cash: true },
    {
      roles: ['doctor'],
      sent: ['todaysAppointments', 'draftConsultations', 'draftPrescriptions', 'issuedInvoices', 'pendingPaymentInvoices', 'stats'],
      cash: false,
    },
    {
      roles: ['doctor', 'accountant'],
      sent: ['todaysAppointments', 'draftConsultations', 'draftPrescriptions', 'issuedInvoices', 'pendingPaymentInvoices', 'stats'],
      cash: true,
    },
    {
      roles: ['clinic_admin'],
      sent: ['todaysAppointments', 'draftConsultations', 'draftPrescriptions', 'issuedInvoices', 'pendingPaymentInvoices', 'stats', 'recentActivity'],
      cash: true,
    },
    { roles: ['nurse'], sent: [], cash: false },
  ])('$roles send $sent', ({ roles, sent, cash }) => {
    const result = holders(roles);
    expect(result.sent).toEqual(sent);
    expect(result.flags.seesCashSummary).toBe(cash);
  });

  it('asks exactly as the lists expect: the local day, one record for a count', () => {
    const requests = dashboardRequests(dashboardFlags(() => true), new Date(2025, 2, 5, 23, 30));
    expect(requests.todaysAppointments).toEqual({ url: `${API}/appointments/`, params: { date: '2025-03-05', page_size: 5 } });
    expect(requests.draftConsultations).toEqual({ url: `${API}/consultations/`, params: { status: 'draft', page_size: 1 } });
    expect(requests.draftPrescriptions).toEqual({ url: `${API}/prescriptions/`, params: { status: 'draft', page_size: 1 } });
    expect(requests.issuedInvoices).toEqual({ url: `${API}/billing/`, params: { status: 'issued', page_size: 1 } });
    expect(requests.pendingPaymentInvoices).toEqual({ url: `${API}/billing/`, params: { status: 'pending_payment', page_size: 1 } });
    expect(requests.stats).toBe(`${API}/reports/dashboard/`);
    expect(requests.recentActivity).toEqual({ url: `${API}/audit-log/`, params: { page_size: 8 } });
  });
});

describe('patientInitials', () => {
  it.each([
    ['Awa Diop Ndiaye (P-2026-0001)', 'AD'],
    ['  awa   diop ', 'AD'],
    ['Mamadou (P-1)', 'M'],
    ['', ''],
    [null, ''],
    ['(P-1)', ''],
  ])('%s → %s', (display, initials) => {
    expect(patientInitials(display)).toBe(initials);
  });
});

describe('dashboard chart models', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })] });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setTranslation(en, 'en');
  });

  it.each([
    {
      lang: 'fr',
      days: ['4 mars', '5 mars'],
      dayTitles: ['Mardi 4 mars', 'Mercredi 5 mars'],
      series: ['Honorés', 'Absences', 'Annulés'],
      rate: '12,5 %',
      months: ['Janv.', 'Févr.', 'Mars'],
      monthTitles: ['Janvier 2025', 'Février 2025', 'Mars 2025'],
      total: `1${NNBSP}750,50${NBSP}€`,
      thisMonth: `250,50${NBSP}€`,
      compact: '1,5 k',
      invoices: ['Payées', 'Paiement partiel', 'Émises, non payées'],
    },
    {
      lang: 'en',
      days: ['Mar 4', 'Mar 5'],
      dayTitles: ['Tuesday, March 4', 'Wednesday, March 5'],
      series: ['Attended', 'No-shows', 'Cancelled'],
      rate: '12.5%',
      months: ['Jan', 'Feb', 'Mar'],
      monthTitles: ['January 2025', 'February 2025', 'March 2025'],
      total: '€1,750.50',
      thisMonth: '€250.50',
      compact: '1.5K',
      invoices: ['Paid', 'Partially paid', 'Issued, unpaid'],
    },
  ])('builds the charts in $lang', (expected) => {
    TestBed.inject(TranslocoService).setActiveLang(expected.lang);
    const charts = new DashboardCharts(expected.lang);

    const appointments = charts.appointments(STATS)!;
    expect(appointments.categories).toEqual(expected.days);
    expect(appointments.categoryTitles).toEqual(expected.dayTitles);
    expect(appointments.series.map((line) => [line.key, line.label, line.color])).toEqual([
      ['completed', expected.series[0], 'var(--chart-blue)'],
      ['no_show', expected.series[1], 'var(--chart-amber)'],
      ['cancelled', expected.series[2], 'var(--chart-muted)'],
    ]);
    expect(appointments.series.map((line) => line.values)).toEqual([[2, 5], [1, 0], [0, 1]]);
    expect(appointments.attended).toBe(7);
    expect(plain(appointments.noShowRate)).toBe(expected.rate);

    const revenue = charts.revenue(STATS)!;
    expect(revenue.categories).toEqual(expected.months);
    expect(revenue.categoryTitles).toEqual(expected.monthTitles);
    // An amount that is no number counts 0.
    expect(revenue.series[0].values).toEqual([1500, 0, 250.5]);
    expect(revenue.total).toBe(expected.total);
    expect(revenue.thisMonth).toBe(expected.thisMonth);
    expect(plain(charts.compact(1500))).toBe(expected.compact);

    const invoices = charts.invoices(STATS)!;
    expect(invoices.segments.map((segment) => [segment.key, segment.label, segment.color, segment.value])).toEqual([
      ['paid', expected.invoices[0], 'var(--chart-teal)', 3],
      ['pending_payment', expected.invoices[1], 'var(--chart-blue)', 2],
      ['issued', expected.invoices[2], 'var(--chart-amber)', 3],
    ]);
    expect(invoices.segments[0].detail).toBe(charts.money('300.00', 'EUR'));
    expect(invoices.balanceDue).toBe(charts.money('150.00', 'EUR'));
  });

  it('shows a rate of 0, none for a null rate, 0 this month without months, and no chart for an absent block', () => {
    const charts = new DashboardCharts('fr');
    const days = STATS.appointments!.days;
    expect(plain(charts.appointments({ ...STATS, appointments: { days, totals: { completed: 0 }, no_show_rate: 0 } })!.noShowRate)).toBe('0 %');
    expect(charts.appointments({ ...STATS, appointments: { days, totals: { completed: 0 }, no_show_rate: null } })!.noShowRate).toBeNull();
    const empty = charts.revenue({ ...STATS, revenue: { months: [], total: '0' } })!;
    expect(empty.thisMonth).toBe(`0,00${NBSP}€`);
    expect(empty.categories).toEqual([]);
    expect(charts.appointments({ currency: 'EUR', appointments: null })).toBeNull();
    expect(charts.revenue({ currency: 'EUR' })).toBeNull();
    expect(charts.invoices(undefined)).toBeNull();
  });
});
