/**
 * How fast a stay with 5,000 vital-sign sets (SEED_VITALS) answers in
 * headless Chromium: the stay page opened from the stay list to its table
 * and seven trend charts painted, a pointer move over a chart to its tooltip
 * painted, an arrow-key step along a chart, and a resize of the charts'
 * area to the charts redrawn at their new width. Prints the median of
 * several runs, with the fastest and the slowest. Builds nothing: run
 * "npm run build" first.
 *
 *     npx tsx testing/browser/bench/hospitalization.ts [runs]
 *
 * Each figure counts in the page, from the navigation, event or style
 * change to the frame that shows its effect; the page script that times them
 * (long-records) is also the one the program window's benchmark runs.
 */
import { startScriptServers } from '../support/script-servers';
import { benchmark } from './measure';
import { type StayTimes, stayFigures, stayScript, stayWithMostVitals } from './long-records';

const RUNS = Number(process.argv[2] ?? 7);
const VITALS = 5000;

process.env.SEED_VITALS = String(VITALS);
const servers = await startScriptServers();
const { openClient, sessionStorageOf } = servers.client;
const { controls } = servers;
const { api } = await import('../support/session');

await benchmark(servers, async (browser) => {
  const session = await controls.signIn('doctor');
  const { id: stay, vitals: most } = await stayWithMostVitals(api);
  console.log(`a stay with ${most} vital-sign sets`);

  const client = await openClient(browser, { storage: { clinic_language: 'fr', ...sessionStorageOf(session) } });
  const page = client.page;
  await page.setViewportSize({ width: 1440, height: 900 });
  await client.open('/hospitalization/stays');
  await page.waitForSelector('app-stay-list table');
  const times = JSON.parse(await page.evaluate<string>(`(async () => { ${stayScript(stay, RUNS)} })()`)) as StayTimes;
  console.log(stayFigures(times).join('\n'));
});
