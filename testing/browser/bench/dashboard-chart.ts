/**
 * How fast the dashboard's bar chart draws and answers with 365 days of 3
 * stacked series (figures fixed in the stand-in), in headless Chromium: the
 * page opened from its address until the chart is painted, the chart drawn
 * again from its table view, and one arrow-key step until the new tooltip
 * is painted. Prints the median of several runs, with the fastest and the
 * slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/dashboard-chart.ts [runs]
 */
import type { Page } from 'playwright-core';

import { startScriptServers } from '../support/script-servers';
import { benchmark, printSummaries } from './measure';

const RUNS = Number(process.argv[2] ?? 9);
const DAYS = 365;

const servers = await startScriptServers();
const { openClient, sessionStorageOf } = servers.client;
const { controls } = servers;
const { daysUpToToday, fixDashboardStats } = await import('../tests/dashboard-helpers');

const CHART = '.appointments-chart app-bar-chart';

/** Page time once every column of the chart is drawn, after the next frame is painted. */
async function chartPainted(page: Page): Promise<number> {
  await page.waitForFunction(
    ([chart, count]) => document.querySelectorAll(`${chart} .hit`).length === count && document.querySelectorAll(`${chart} .segment`).length > 0,
    [CHART, DAYS] as const,
    { polling: 'raf' },
  );
  return page.evaluate(() => new Promise<number>((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now())))));
}

/** From a press of the left arrow on the plot to the frame that shows the tooltip's new title (page source: no helpers). */
const ARROW_STEP = `new Promise((resolve) => {
  const svg = document.querySelector('${CHART} svg');
  const title = () => document.querySelector('${CHART} .tooltip-title')?.textContent;
  const before = title();
  const start = performance.now();
  svg.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true, cancelable: true }));
  const check = () => (title() !== before ? requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start))) : requestAnimationFrame(check));
  check();
})`;

await benchmark(servers, async (browser) => {
  await fixDashboardStats({
    currency: 'XOF',
    appointments: { days: daysUpToToday(DAYS), totals: { completed: 0 }, no_show_rate: 0.1 },
    revenue: null,
    invoices: null,
  });
  const session = await controls.signIn('accountant');
  const client = await openClient(browser, { storage: { clinic_language: 'fr', ...sessionStorageOf(session) } });
  await client.page.setViewportSize({ width: 1440, height: 900 });
  const page = client.page;

  const opening: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await page.goto(`${client.origin}/dashboard`);
    opening.push(await chartPainted(page));
  }
  const segments = await page.locator(`${CHART} .segment`).count();
  console.log(`${DAYS} days by 3 series: ${segments} segments drawn`);

  const redraw: number[] = [];
  const toggle = page.locator(`${CHART} .view-toggle`);
  for (let run = 0; run < RUNS; run++) {
    await toggle.click();
    await page.locator(`${CHART} table`).waitFor();
    const start = await page.evaluate(() => performance.now());
    await toggle.click();
    redraw.push((await chartPainted(page)) - start);
  }

  const steps: number[] = [];
  await page.locator(`${CHART} svg`).focus();
  await page.locator(`${CHART} .tooltip`).waitFor();
  for (let run = 0; run < RUNS; run++) {
    steps.push(await page.evaluate<number>(ARROW_STEP));
  }

  printSummaries({
    'the page from its address to the painted chart': opening,
    'the chart drawn from its table view': redraw,
    'one arrow-key step to the painted tooltip': steps,
  });
});
