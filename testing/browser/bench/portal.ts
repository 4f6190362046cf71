/**
 * How fast the patient portal answers with the large seeds (10,000 patients,
 * 20,000 invoices and laboratory orders, and the demo patient's 500
 * appointments and 300 more orders) in headless Chromium: each portal page
 * opened from its address to its painted cards, and its last page. Prints
 * the median of several runs, with the fastest and the slowest. Builds
 * nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/portal.ts [runs]
 *
 * Each figure counts from the navigation's start to the frame that shows the
 * cards of the page asked for.
 */
import type { Page } from 'playwright-core';

import { startScriptServers } from '../support/script-servers';
import { benchmark, paintedRows, summary } from './measure';

const RUNS = Number(process.argv[2] ?? 7);

process.env.SEED_PATIENTS = '10000';
process.env.SEED_INVOICES = '20000';
process.env.SEED_LAB_ORDERS = '20000';
process.env.SEED_PORTAL_BULK = '1';
const servers = await startScriptServers();
const { openClient, sessionStorageOf } = servers.client;
const { controls } = servers;

/** Each list page, the API list it reads and what marks one of its cards. */
const PAGES = [
  { route: 'appointments', list: 'app-portal-appointments', api: '/appointments/', card: '.portal-card .when' },
  { route: 'prescriptions', list: 'app-portal-prescriptions', api: '/prescriptions/', card: '.portal-card .date' },
  { route: 'invoices', list: 'app-portal-invoices', api: '/billing/', card: '.portal-card .number' },
  { route: 'lab-results', list: 'app-portal-lab-results', api: '/laboratory/orders/', card: '.portal-card .validated' },
] as const;

await benchmark(servers, async (browser) => {
  const session = await controls.signIn('patient');
  const count = async (path: string): Promise<number> => {
    const response = await fetch(`${servers.standIn.url}/api/v1${path}?page=1`, { headers: { authorization: `Bearer ${session.access}` } });
    return ((await response.json()) as { count: number }).count;
  };

  const client = await openClient(browser, { storage: { clinic_language: 'fr', ...sessionStorageOf(session) }, timeZone: 'Africa/Dakar' });
  await client.page.setViewportSize({ width: 1280, height: 800 });
  const page: Page = client.page;

  /** Opens `address` and resolves with the time to the frame that paints the page's cards. */
  const timed = async (address: string, list: string, cards: string, pageNumber: number): Promise<number> => {
    const start = Date.now();
    await page.goto(`${client.origin}${address}`);
    await paintedRows(page, list, cards, "return location.search.includes('page=' + arg) || arg === 1", pageNumber);
    return Date.now() - start;
  };

  const lines: string[] = [];
  for (const { route, list, api, card } of PAGES) {
    const total = await count(api);
    const last = Math.max(1, Math.ceil(total / 20));
    const first: number[] = [];
    const end: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      first.push(await timed(`/portal/${route}`, list, card, 1));
      end.push(await timed(`/portal/${route}?page=${last}`, list, card, last));
    }
    lines.push(summary(`${route} (${total}), first page`, first), summary(`${route}, last page (${last})`, end));
  }
  const record: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const start = Date.now();
    await page.goto(`${client.origin}/portal/medical-record`);
    await paintedRows(page, 'app-portal-medical-record', '.record h2', 'return true', null);
    record.push(Date.now() - start);
  }
  lines.push(summary('medical record', record));
  console.log(lines.join('\n'));
});
