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
import { benchmark, openMeasuredList, printSummaries } from './measure';

const RUNS = Number(process.argv[2] ?? 9);
const ENTRIES = 100_000;
const SEARCH_DELAY_MS = 300;
// What an administrator looks for: kinds of record, and people.
const SEARCHES = ['patient', 'invoice', 'consultation', 'payment', 'diallo', 'prescription', 'ndiaye', 'appointment', 'user'];

process.env.SEED_AUDIT = String(ENTRIES);
const servers = await startScriptServers();

await benchmark(servers, async (browser) => {
  const { client, page, list: journal } = await openMeasuredList(servers, browser, { who: 'admin', path: '/audit-log', list: 'app-audit-log-list', cells: 'td.user' });
  console.log(`${ENTRIES} journal entries seeded at least; paginator: ${await journal.range()}`);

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

  printSummaries({
    'typing a search to painted rows': typing,
    '  of which after the 300 ms wait': answering,
    'a far page (4000+) from its address: navigation to painted rows': far,
    'the first page from its address, for comparison': first,
  });
});
