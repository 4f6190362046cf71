/**
 * How fast the notification list answers with 10,000 notifications of one
 * account in the stand-in, in headless Chromium: choosing a category until
 * its rows are painted, and turning the page until the next rows are
 * painted. Prints the median of several runs, with the fastest and the
 * slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/notifications.ts [runs]
 *
 * Each time counts from the click that chooses (the option, the paginator's
 * next button) to the frame that shows the new rows.
 */
import type { Page } from 'playwright-core';

import { startScriptServers } from '../support/script-servers';
import { benchmark, paintedRows, printSummaries } from './measure';

const RUNS = Number(process.argv[2] ?? 9);
const NOTIFICATIONS = 10_000;
const LIST = 'app-notification-list';
const CATEGORIES = [
  { value: 'pharmacy', label: 'Pharmacie' },
  { value: 'laboratory', label: 'Laboratoire' },
  { value: 'billing', label: 'Facturation' },
  { value: 'appointment', label: 'Rendez-vous' },
];

process.env.SEED_NOTIFICATIONS = String(NOTIFICATIONS);
const servers = await startScriptServers();
const { controls } = servers;

function painted(page: Page, ready: string, argument: unknown): Promise<number> {
  return paintedRows(page, LIST, '.title-text', ready, argument);
}

await benchmark(servers, async (browser) => {
  const session = await controls.signIn('admin');
  const client = await servers.openSignedIn(browser, session, '/notifications');
  const page = client.page;
  await painted(page, 'return true', null);
  const count = await page.locator('.mat-mdc-paginator-range-label').textContent();
  console.log(`${NOTIFICATIONS} notifications seeded for the account besides its demo ones; paginator: ${count?.trim()}`);

  const filtering: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const category = CATEGORIES[run % CATEGORIES.length]!;
    await page.click(`${LIST} .category-filter mat-select`);
    const option = page.locator('mat-option', { hasText: category.label }).first();
    await option.waitFor();
    const start = await page.evaluate(() => performance.now());
    await option.click();
    const shown = await painted(page, "return location.search.includes('category=' + arg)", category.value);
    filtering.push(shown - start);
    await page.locator('.cdk-overlay-pane mat-option').first().waitFor({ state: 'detached' });
  }

  await client.open('/notifications');
  await painted(page, 'return true', null);
  const turning: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const next = run + 2;
    const start = await page.evaluate(() => performance.now());
    await page.click(`${LIST} .mat-mdc-paginator-navigation-next`);
    const shown = await painted(page, "return location.search.includes('page=' + arg)", next);
    turning.push(shown - start);
  }

  printSummaries({
    'a category chosen to painted rows': filtering,
    'a page turned to painted rows': turning,
  });
});
