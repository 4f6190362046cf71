/**
 * How fast the patient list answers with 10,000 patients in the stand-in,
 * in headless Chromium: typing a search until the matching rows are painted,
 * and turning a page until the next rows are painted. Prints the median of
 * several runs, with the fastest and the slowest. Builds nothing: run
 * "npm run build" first.
 *
 *     npx tsx testing/browser/bench/patients.ts [runs]
 *
 * "Typing to painted rows" counts from the last keystroke, so it includes
 * the list's 300 ms wait for a pause in the typing; "after the wait" is the
 * same time less those 300 ms: the request, the answer and the rendering.
 */
import { startScriptServers } from '../support/script-servers';
import { benchmark, EVERY_ROW_MATCHES, openMeasuredList, printSummaries } from './measure';

const RUNS = Number(process.argv[2] ?? 9);
const PATIENTS = 10_000;
const SEARCH_DELAY_MS = 300;
// Names of the generated patients, each found among many.
const SEARCHES = ['diop', 'fall', 'ndiaye', 'sow', 'traore', 'keita', 'camara', 'diallo', 'gueye', 'seck', 'sarr', 'mbaye'];

process.env.SEED_PATIENTS = String(PATIENTS);
const servers = await startScriptServers();

await benchmark(servers, async (browser) => {
  const opening = { who: 'secretary', path: '/patients', list: 'app-patient-list', cells: 'td.name', size: { width: 1280, height: 800 } };
  const { client, page, list } = await openMeasuredList(servers, browser, opening);
  console.log(`${PATIENTS} patients in the stand-in; paginator: ${await list.range()}`);

  const typing: number[] = [];
  const answering: number[] = [];
  const serverTimes: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const shown = await list.typedSearch(SEARCHES[run % SEARCHES.length]!, EVERY_ROW_MATCHES, () => page.evaluate(() => performance.clearResourceTimings()));
    typing.push(shown);
    answering.push(shown - SEARCH_DELAY_MS);
    const request = await page.evaluate(
      () => (performance.getEntriesByType('resource') as PerformanceResourceTiming[]).filter((entry) => entry.name.includes('/patients/?')).at(-1)?.duration ?? NaN,
    );
    serverTimes.push(request);
  }

  await page.locator('input[name="search"]').fill('');
  await page.waitForURL((url) => !url.search.includes('search'));
  await list.painted();
  const paging: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const before = (await page.locator('td.name').first().textContent()) ?? '';
    const wanted = run + 2;
    const clicked = await page.evaluate(() => performance.now());
    await page.click('.mat-mdc-paginator-navigation-next');
    const shown = await list.painted("return location.search.includes('page=' + arg.page) && names[0] !== arg.before", { page: wanted, before });
    paging.push(shown - clicked);
  }

  const far: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const target = 400 + run * 7;
    far.push(await list.pageFromAddress(client, `/patients?page=${target}`, target));
  }

  printSummaries({
    'typing a search to painted rows': typing,
    '  of which after the 300 ms wait': answering,
    '  of which the search request': serverTimes,
    'turning to the next page to painted rows': paging,
    'opening a far page (400+) from its address': far,
  });
});
