/** What the dashboard tests, screenshots and benchmark share: the figures a test fixes, and the page settled. */
import type { Page } from 'playwright-core';

import { STAND_IN_URL } from '../support/stand-in';

/** From now on the dashboard's figures answer `stats` as given (null: computed again), until a reset. */
export async function fixDashboardStats(stats: unknown): Promise<void> {
  const response = await fetch(`${STAND_IN_URL}/__test__/dashboard-stats`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ stats }),
  });
  if (!response.ok) throw new Error(`dashboard-stats: ${response.status} ${await response.text()}`);
}

/** Every request answered: no spinner left in a figure, the schedule or the activity, and the charts in when shown. */
export async function dashboardSettled(page: Page, charts: boolean): Promise<void> {
  await page.locator('app-dashboard h1').waitFor();
  await page.waitForFunction(() => !document.querySelector('app-dashboard mat-spinner, app-dashboard mat-progress-spinner'));
  if (charts) await page.locator('app-dashboard .chart-card app-bar-chart svg, app-dashboard .chart-card .empty').first().waitFor();
}

/** The dashboard's calls (the frame's own aside), as "GET /path?query", in order. */
export const DASHBOARD_CALLS = ['/appointments/', '/consultations/', '/prescriptions/', '/billing/', '/reports/dashboard/', '/payments/summary/', '/audit-log/'];

/** `count` days ending today, each with some appointments of every kind: the appointments chart over a long period. */
export function daysUpToToday(count: number): unknown[] {
  const days: unknown[] = [];
  const today = new Date();
  for (let back = count - 1; back >= 0; back--) {
    const day = new Date(today.getFullYear(), today.getMonth(), today.getDate() - back);
    const date = `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-${String(day.getDate()).padStart(2, '0')}`;
    days.push({ date, completed: 5 + (back % 7), no_show: back % 3, cancelled: (back * 7) % 4 });
  }
  return days;
}

/** Figures with no activity at all: 30 empty days, no rate, no month, no invoice. */
export function emptyStats(currency = 'XOF'): unknown {
  return {
    currency,
    appointments: {
      days: Array.from({ length: 30 }, (_, i) => ({ date: `2026-03-${String(i + 1).padStart(2, '0')}`, completed: 0, no_show: 0, cancelled: 0 })),
      totals: { completed: 0, no_show: 0, cancelled: 0 },
      no_show_rate: null,
    },
    revenue: { months: [], total: '0.00' },
    invoices: { statuses: [], balance_due: '0.00' },
  };
}
