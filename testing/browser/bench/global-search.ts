/**
 * How fast the header search answers with 10,000 patients in the stand-in,
 * in headless Chromium: typing a name in the box until its hits are painted
 * in the panel. Prints the median of several runs, with the fastest and the
 * slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/global-search.ts [runs]
 *
 * "Typing to painted hits" counts from the last keystroke, so it includes
 * the box's 300 ms wait for a pause in the typing; "after the wait" is the
 * same time less those 300 ms: the request, the answer and the rendering.
 */
import type { Page } from 'playwright-core';

import { startScriptServers } from '../support/script-servers';
import { benchmark, printSummaries } from './measure';

const RUNS = Number(process.argv[2] ?? 9);
const PATIENTS = 10_000;
const SEARCH_DELAY_MS = 300;
// Names of the generated patients, each found among many; two words narrow the search.
const SEARCHES = ['diop', 'fall awa', 'ndiaye', 'sow moussa', 'keita', 'camara', 'diallo fatou', 'gueye', 'seck', 'sarr', 'mbaye', 'cisse'];

process.env.SEED_PATIENTS = String(PATIENTS);
const servers = await startScriptServers();
const { controls } = servers;

/** The page's clock once the panel shows hits for `term` (or its no-result line), after the next frame. */
async function paintedHits(page: Page, term: string): Promise<number> {
  await page.waitForFunction(
    (wanted) => {
      const search = document.querySelector('app-global-search');
      if (!search || search.querySelector('mat-spinner')) return false;
      const input = search.querySelector('input');
      return input?.value === wanted && !!search.querySelector('.panel .hit, .panel .no-results');
    },
    term,
    { polling: 'raf' },
  );
  return page.evaluate(() => new Promise<number>((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now())))));
}

await benchmark(servers, async (browser) => {
  const session = await controls.signIn('secretary');
  const client = await servers.openSignedIn(browser, session, '/dashboard');
  const page = client.page;
  const box = page.locator('app-global-search input');

  const typing: number[] = [];
  const answering: number[] = [];
  const serverTimes: number[] = [];
  const hits: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const term = SEARCHES[run % SEARCHES.length]!;
    await box.fill('');
    await page.keyboard.press('Escape');
    // The emptied box's own pause runs out before the next search starts.
    await page.waitForTimeout(SEARCH_DELAY_MS + 100);
    await box.focus();
    await page.evaluate(() => performance.clearResourceTimings());
    // Keystrokes as a quick typist makes them; the clock starts at the last one.
    for (const letter of term.slice(0, -1)) await page.keyboard.type(letter, { delay: 40 });
    const lastKey = await page.evaluate(() => performance.now());
    await page.keyboard.type(term.at(-1)!);
    const shown = await paintedHits(page, term);
    typing.push(shown - lastKey);
    answering.push(shown - lastKey - SEARCH_DELAY_MS);
    serverTimes.push(
      await page.evaluate(
        () => (performance.getEntriesByType('resource') as PerformanceResourceTiming[]).filter((entry) => entry.name.includes('/search/?')).at(-1)?.duration ?? NaN,
      ),
    );
    hits.push(await page.locator('app-global-search .hit').count());
  }

  console.log(`${PATIENTS} patients in the stand-in; hits shown per search: ${hits.join(', ')}`);
  printSummaries({
    'typing a search to painted hits': typing,
    '  of which after the 300 ms wait': answering,
    '  of which the search request': serverTimes,
  });
});
