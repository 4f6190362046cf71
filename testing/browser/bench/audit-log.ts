/**
 * How fast the audit log answers with 100,000 journal entries in the
 * stand-in, in headless Chromium: typing a search until the matching rows
 * are painted, and opening a far page from its address until its rows are
 * painted. Prints the median of several runs, with the fastest and the
 * slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/audit-log.ts [runs]
 *
 * "Typing to painted rows" counts from the last keystroke, so it includes
 * the list's 300 ms wait for a pause in the typing; "after the wait" is the
 * same time less those 300 ms: the request, the answer and the rendering.
 */
import { startScriptServers } from '../support/script-servers';
import { MeasuredList, summary } from './measure';

const RUNS = Number(process.argv[2] ?? 9);
const ENTRIES = 100_000;
const SEARCH_DELAY_MS = 300;
// What an administrator looks for: kinds of record, and people.
const SEARCHES = ['patient', 'invoice', 'consultation', 'payment', 'diallo', 'prescription', 'ndiaye', 'appointment', 'user'];

process.env.SEED_AUDIT = String(ENTRIES);
const servers = await startScriptServers();
const { launchBrowser } = servers.client;
const { controls } = servers;

const browser = await launchBrowser();
try {
  const session = await controls.signIn('admin');
  const client = await servers.openSignedIn(browser, session, '/audit-log');
  const page = client.page;
  const journal = new MeasuredList(page, 'app-audit-log-list', 'td.user');
  await journal.painted();
  const count = await page.locator('.mat-mdc-paginator-range-label').textContent();
  console.log(`${ENTRIES} journal entries seeded at least; paginator: ${count?.trim()}`);

  const typing: number[] = [];
  const answering: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const shown = await journal.typedSearch(SEARCHES[run % SEARCHES.length]!);
    typing.push(shown);
    answering.push(shown - SEARCH_DELAY_MS);
  }

  // A far page opened from its address loads the whole client anew: the
  // page's own clock counts from the navigation to the painted rows.
  const far: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const target = 4000 + run * 7;
    await page.goto(`${client.origin}/audit-log?page=${target}`);
    far.push(await journal.painted("return location.search.includes('page=' + arg)", target));
  }
  // The same for the first page: what the client's start costs whatever the page.
  const first: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await page.goto(`${client.origin}/audit-log`);
    first.push(await journal.painted());
  }

  console.log(summary('typing a search to painted rows', typing));
  console.log(summary('  of which after the 300 ms wait', answering));
  console.log(summary('a far page (4000+) from its address: navigation to painted rows', far));
  console.log(summary('the first page from its address, for comparison', first));
  await client.close();
} finally {
  await browser.close();
  await servers.close();
}
