/**
 * How fast the appointment list and the visitor log answer with 20,000
 * appointments and 10,000 visits in the stand-in, in headless Chromium:
 * the first rows of the list, a typed patient number, a status filter, a far
 * page; a history search, and the on-site list of 200 visitors. Prints the
 * median of several runs, with the fastest and the slowest. Builds nothing:
 * run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/appointments.ts [runs]
 *
 * Typed texts count from the last keystroke, so they include the page's
 * 300 ms wait for a pause in the typing; an opened address counts from the
 * navigation, so it includes starting the client.
 */
import { startScriptServers } from '../support/script-servers';
import { benchmark, paintedRows, printSummaries } from './measure';

const RUNS = Number(process.argv[2] ?? 7);
const APPOINTMENTS = 20_000;
const VISITS = 10_000;
const ON_SITE = 200;
const STATUSES = [
  ['Terminé', 'completed'],
  ['Annulé', 'cancelled'],
  ['Confirmé', 'confirmed'],
  ['En attente', 'pending'],
] as const;
const SEARCHES = ['diop', 'fall', 'ndiaye', 'sow', 'livraison', 'sarr', 'maintenance', 'gueye', 'seck', 'ba'];

process.env.SEED_APPOINTMENTS = String(APPOINTMENTS);
process.env.SEED_VISITS = String(VISITS);
const servers = await startScriptServers();
const standIn = servers.standIn;
const { openClient, sessionStorageOf } = servers.client;
const { controls } = servers;

const LIST = 'app-appointment-list';
const ROW = 'td.patient';

await benchmark(servers, async (browser) => {
  const session = await controls.signIn('secretary');
  const client = await openClient(browser, { storage: { clinic_language: 'fr', ...sessionStorageOf(session) } });
  const page = client.page;
  await page.setViewportSize({ width: 1440, height: 900 });

  // The list's first rows, from opening its address.
  const first: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const started = Date.now();
    await page.goto(`${client.origin}/appointments?run=${run}`);
    await paintedRows(page, LIST, ROW, 'return true', null);
    first.push(Date.now() - started);
  }
  const total = await page.locator('.mat-mdc-paginator-range-label').textContent();
  console.log(`${APPOINTMENTS} appointments and ${VISITS} visits in the stand-in; upcoming: ${total?.trim()}`);

  const patients = (await (
    await fetch(`${standIn.url}/api/v1/patients/?page_size=40`, { headers: { authorization: `Bearer ${session.access}` } })
  ).json()) as { results: { patient_number: string }[] };
  const numbers = patients.results.map((patient) => patient.patient_number);

  const typed: number[] = [];
  const box = page.locator('input[name="patientNumber"]');
  for (let run = 0; run < RUNS; run++) {
    const number = numbers[(run * 3) % numbers.length]!;
    await box.fill('');
    await page.waitForURL((url) => !url.search.includes('patientNumber'));
    await paintedRows(page, LIST, ROW, 'return true', null);
    await box.focus();
    for (const letter of number.slice(0, -1)) await page.keyboard.type(letter, { delay: 30 });
    const lastKey = await page.evaluate(() => performance.now());
    await page.keyboard.type(number.at(-1)!);
    const shown = await paintedRows(page, LIST, ROW, "return location.search.includes('patientNumber=' + arg)", number);
    typed.push(shown - lastKey);
  }
  await box.fill('');
  await page.waitForURL((url) => !url.search.includes('patientNumber'));

  const filtered: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const [label, status] = STATUSES[run % STATUSES.length]!;
    await paintedRows(page, LIST, ROW, 'return true', null);
    await page.click('.status-filter mat-select');
    const option = page.locator('mat-option', { hasText: label });
    await option.waitFor();
    const clicked = await page.evaluate(() => performance.now());
    await option.click();
    const shown = await paintedRows(page, LIST, ROW, "return location.search.includes('status=' + arg)", status);
    filtered.push(shown - clicked);
  }

  /** How long the page's last request to `address` took, from its resource timing. */
  const lastRequestTime = (address: string) =>
    page.evaluate(
      (part) => (performance.getEntriesByType('resource') as PerformanceResourceTiming[]).filter((entry) => entry.name.includes(part)).at(-1)?.duration ?? NaN,
      address,
    );
  const far: number[] = [];
  const farRequest: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const target = 500 + run * 13;
    const started = Date.now();
    await page.goto(`${client.origin}/appointments?period=past&page=${target}`);
    await paintedRows(page, LIST, ROW, "return location.search.includes('page=' + arg)", target);
    far.push(Date.now() - started);
    farRequest.push(await lastRequestTime('/appointments/?'));
  }

  // The visitor log: the on-site list, then the history's search.
  const REGISTRY = 'app-visitor-registry';
  const onSite: number[] = [];
  const onSiteRequest: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const started = Date.now();
    await page.goto(`${client.origin}/visitors?run=${run}`);
    await paintedRows(page, `${REGISTRY} .present-list`, '.present-item .visitor-name', 'return names.length === arg', ON_SITE);
    onSite.push(Date.now() - started);
    onSiteRequest.push(await lastRequestTime('present=true'));
  }

  const searched: number[] = [];
  const search = page.locator(`${REGISTRY} .search-field input`);
  for (let run = 0; run < RUNS; run++) {
    const term = SEARCHES[run % SEARCHES.length]!;
    await paintedRows(page, REGISTRY, 'table.history .visitor-name', 'return true', null);
    await search.focus();
    const answered = page.waitForResponse((response) => response.url().includes(`search=${term}`));
    for (const letter of term.slice(0, -1)) await page.keyboard.type(letter, { delay: 40 });
    const lastKey = await page.evaluate(() => performance.now());
    await page.keyboard.type(term.at(-1)!);
    await answered;
    const shown = await paintedRows(page, REGISTRY, 'table.history .visitor-name', 'return true', null);
    searched.push(shown - lastKey);
    const cleared = page.waitForResponse((response) => response.url().includes('/visitors/?page=1') && !response.url().includes('search='));
    await search.fill('');
    await cleared;
  }

  printSummaries({
    'appointments: opening the list to its first rows': first,
    'appointments: typing a patient number to rows': typed,
    'appointments: choosing a status to rows': filtered,
    'appointments: opening a far page (500+) of the past': far,
    '  of which the list request': farRequest,
    [`visitors: opening the log to ${ON_SITE} on site`]: onSite,
    '  of which the on-site request': onSiteRequest,
    'visitors: typing a history search to rows': searched,
  });
});
